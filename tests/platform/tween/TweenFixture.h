#pragma once
// A scene with a tween engine whose clock the test moves by whole frames of 1/60 s.
#include "app/GameWorld.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenEngine.h"
#include "platform/tween/Tweens.h"
#include <cmath>
#include <gtest/gtest.h>

class TweenFixture : public ::testing::Test {
protected:
    static constexpr float FRAME = 1.0f / 60.0f;

    static GameWorld::Options TweensOnly() {
        GameWorld::Options o = GameWorld::Options::SceneOnly(7);
        o.tweens = true;
        return o;
    }

    TweenFixture() {
        scene.Frame(FRAME); // the first frame starts the clock at 0
    }

    // Runs frames until `seconds` more of game time have passed.
    void Advance(float seconds) {
        const int frames = static_cast<int>(std::lround(seconds / FRAME));
        for (int i = 0; i < frames; ++i)
            scene.Frame(FRAME);
    }

    GameWorld world{TweensOnly()};
    Scene& scene = world.GetScene();
    TweenEngine& engine = *world.Tweens();
    float value = 0;

    Tween TweenValue(float end, float duration) {
        return Tweens::To([this] { return value; }, [this](float v) { value = v; }, end, duration);
    }
};
