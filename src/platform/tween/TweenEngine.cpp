/*
 * Hooks a tween store into a scene's system list, so its tweens advance in the after-update step
 * until the engine is destroyed.
 */
#include "platform/tween/TweenEngine.h"

#include "platform/scene/Scene.h"
#include "platform/tween/TweenCore.h"

TweenEngine::TweenEngine(Scene& scene) : scene(scene), core(std::make_shared<TweenCore>(scene)) {
    // Needs the finished shared_ptr, so it cannot happen inside the store's constructor; the store
    // keeps it weakly, which avoids a cycle.
    core->SetSelf(core);
    scene.AddSystem(*this);
}

TweenEngine::~TweenEngine() {
    scene.RemoveSystem(*this);
}

TweenEngine* TweenEngine::Of(const Scene& scene) {
    return scene.GetSystem<TweenEngine>();
}

size_t TweenEngine::ActiveCount() const {
    return core->ActiveCount();
}

void TweenEngine::AfterUpdate(Scene&, float) {
    core->Advance();
}
