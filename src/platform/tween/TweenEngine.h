#pragma once
// The tween engine of a scene: every tween of the scene advances here once a frame, after the
// updates and the routines. Create one beside the scene; it joins the scene at once and leaves
// it when destroyed (handles still held then read as ended):
//
//   Scene scene;
//   TweenEngine tweens(scene);
//
// Game code makes and finds tweens through Tweens (Tweens.h), which uses the running scene's engine.
#include "platform/scene/SceneSystem.h"
#include <cstddef>
#include <memory>

class Scene;
class TweenCore;

class TweenEngine : public SceneSystem {
public:
    explicit TweenEngine(Scene& scene);
    ~TweenEngine() override;
    TweenEngine(const TweenEngine&) = delete;
    TweenEngine& operator=(const TweenEngine&) = delete;

    // The scene's engine, or nullptr when it has none.
    static TweenEngine* Of(const Scene& scene);

    // Tweens running on their own (those inside sequences count with their sequence).
    size_t ActiveCount() const;
    TweenCore& Core() { return *core; }

    void AfterUpdate(Scene& scene, float dt) override;

private:
    Scene& scene;
    std::shared_ptr<TweenCore> core;
};
