#pragma once
// Game time, frame time and the fixed step, all from one clock. The frame loop advances it;
// tests drive it by hand through the loop's frame time.
#include <cstdint>

struct GameClock {
    static constexpr float FIXED_STEP = 0.02f;

    double time = 0;          // seconds of game time since start
    float deltaTime = 0;      // duration of the current frame (the fixed step inside FixedUpdate)
    float frameDeltaTime = 0; // duration of the current frame, always
    float fixedDeltaTime = FIXED_STEP;
    double fixedTime = 0;   // game time of the last fixed step
    int64_t frameCount = 0; // frames completed before this one
    bool inFixedStep = false;
    float targetFrameRate = 60;
    double lastFrameRealSeconds = 0; // wall-clock duration of the last frame (frame rate limiter)
};
