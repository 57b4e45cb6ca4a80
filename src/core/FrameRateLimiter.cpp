/*
 * Each frame turns the cap and the last frame's length into whole milliseconds and sleeps that
 * long.
 */
#include "core/FrameRateLimiter.h"

#include "platform/scene/Scene.h"
#include <chrono>
#include <thread>

int FrameRateLimiter::SleepMillis(float maxFrames, double lastFrameSeconds) {
    if (maxFrames >= UNCAPPED_FRAMES) return 0;
    // With a cap of 30 and a frame of 0.02 seconds, 33.3 - 20 is cut to 13; a frame over its
    // budget gives no sleep.
    const int t = static_cast<int>(1000.0 / maxFrames - 1000.0 * lastFrameSeconds);
    return t >= 1 ? t : 0;
}

void FrameRateLimiter::Update() {
    // The floor keeps a zero or negative cap out of the division.
    if (MaxFrames < MIN_FRAMES) MaxFrames = MIN_FRAMES;
    const int ms = SleepMillis(MaxFrames, GetScene().Clock().frameDeltaTime);
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
