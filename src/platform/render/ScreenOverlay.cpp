/*
 * Keeps an overlay source and the scenes it draws over in step, each side listing the other.
 */
#include "platform/render/ScreenOverlay.h"

#include "platform/scene/Scene.h"
#include <algorithm>

ScreenOverlay::~ScreenOverlay() {
    // HideFrom removes the scene from `shownIn`, which is what ends the loop.
    while (!shownIn.empty())
        HideFrom(*shownIn.back());
}

void ScreenOverlay::ShowIn(Scene& scene) {
    // Showing twice in one scene must not list the source twice.
    if (std::find(shownIn.begin(), shownIn.end(), &scene) != shownIn.end()) return;
    shownIn.push_back(&scene);
    scene.Live<ScreenOverlay>().Add(this);
}

void ScreenOverlay::HideFrom(Scene& scene) {
    shownIn.erase(std::remove(shownIn.begin(), shownIn.end(), &scene), shownIn.end());
    scene.Live<ScreenOverlay>().Remove(this);
}

const std::vector<ScreenOverlay*>& ScreenOverlay::In(Scene& scene) {
    return scene.Live<ScreenOverlay>().Items();
}
