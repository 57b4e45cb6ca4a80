/*
 * After each frame's updates, checks whether a listed bot lies close to the view lines from the
 * main camera to the thief, and turns the silhouette renderer on or off to match. Start has to run
 * first: it loads the managers that hold the bot list and finds the renderer.
 */
#include "player/CharSilhouette.h"

#include "core/GameplayManager.h"
#include "platform/camera/Camera.h"
#include "platform/render/SilhouetteRenderer.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "world/Bot.h"
#include <glm/glm.hpp>

void CharSilhouette::VisitFields(FieldVisitor& v) {
    v("silhouette", silhouette);
    v("coverRadius", coverRadius);
}

void CharSilhouette::Start() {
    LoadManagers();
    if (!silhouette) silhouette = GetGameObject().GetComponent<SilhouetteRenderer>();
    // Off until the first check, whatever the template had set.
    if (SilhouetteRenderer* s = silhouette.TryGet()) s->SetEnabled(false);
}

void CharSilhouette::LateUpdate() {
    covered = SomeoneCovers();
    if (SilhouetteRenderer* s = silhouette.TryGet())
        if (s->IsEnabled() != covered) s->SetEnabled(covered);
}

bool CharSilhouette::SomeoneCovers() const {
    const Camera* camera = Camera::Main();
    // Without a camera or manager nobody counts as covering, so the silhouette goes off.
    if (!camera || !gameplayManager) return false;
    const glm::vec3 eye = camera->GetTransform().GetPosition();
    const glm::vec3 feet = GetTransform().GetPosition();
    for (const Ref<Bot>& ref : gameplayManager->bots) {
        const Bot* bot = ref.TryGet();
        if (!bot) continue;
        const glm::vec3 other = bot->GetTransform().GetPosition();
        // Lines of sight to his legs, chest and head, against the other's body at the same heights.
        for (float seen : BODY_HEIGHTS) {
            const glm::vec3 sight = feet + glm::vec3(0, seen, 0) - eye;
            const float length2 = glm::dot(sight, sight);
            // An eye practically at this point gives no line to test, and the division below would
            // be by nearly zero.
            if (length2 < 1e-6f) continue;
            for (float at : BODY_HEIGHTS) {
                const glm::vec3 body = other + glm::vec3(0, at, 0);
                // Where along the line the body is nearest to it: only in front of the thief counts.
                const float along = glm::dot(body - eye, sight) / length2;
                if (along <= 0 || along >= 1) continue;
                // Strictly nearer than the radius: at 0.45, a body 0.4 off the line covers him,
                // one exactly 0.45 off does not.
                if (glm::length(body - (eye + sight * along)) < coverRadius) return true;
            }
        }
    }
    return false;
}
