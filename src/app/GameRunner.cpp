#include "app/GameRunner.h"

#include "app/SavedData.h"
#include "core/GameComponents.h"
#include "core/LevelManager.h"
#include "core/RootManager.h"
#include "platform/PlatformComponents.h"
#include "platform/audio/AudioSystem.h"
#include "platform/resources/Template.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenEngine.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {
bool HasDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

unsigned long long ClockSeed() {
    return static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
}
} // namespace

int GameRunner::Run() {
    if (options.printAnalytics) return SavedData::PrintAnalytics(options.savePath);
    static bool registered = false;
    if (!registered) {
        RegisterPlatformComponents();
        RegisterGameComponents();
        registered = true;
    }
    if (!options.headless && !HasDisplay()) {
        std::fprintf(stderr, "No display found (DISPLAY and WAYLAND_DISPLAY are unset): running the headless autopilot demo.\n");
        options.headless = true;
        options.autopilot = true;
        if (!options.frames && !options.levels) options.levels = 3;
    }
    if (!options.headless) {
        // The window arrives with the renderer; until then a windowed run plays headless.
        options.headless = true;
    }

    RootManager::Clear();
    Scene scene(options.seed ? *options.seed : ClockSeed());
    // Tweens, and sound: the machine's output in a window, a silent device headless, or the
    // --audio-wave file mixed in step with game time.
    TweenEngine tweens(scene);
    AudioSystem audio(scene,
                      !options.audioWaveFile.empty() ? AudioSystem::Output::Wave
                      : options.headless             ? AudioSystem::Output::Silent
                                                     : AudioSystem::Output::Speakers,
                      options.audioWaveFile);
    scene.GetTrace().Open(options.traceFile);
    // The settings store of --save, bound before the managers wake (they read the saved data).
    SavedData savedData(options.savePath, scene);
    scene.Instantiate(*Template::Load(MAIN_SCENE));
    const int status = RunHeadless(scene);
    RootManager::Clear();
    return status;
}

bool GameRunner::ShouldStop(long long frame) const {
    if (options.frames && frame >= *options.frames) return true;
    if (options.levels && RootManager::levelManager && RootManager::levelManager->FinishedLevelCount() >= *options.levels)
        return true;
    return false;
}

int GameRunner::RunHeadless(Scene& scene) {
    const float frameSeconds = 1.0f / options.fps;
    // Without a stop condition a headless run would never end: one minute of game time.
    const long long defaultFrames = static_cast<long long>(options.fps * 60);
    const long long limit = options.maxFrames ? *options.maxFrames : (options.levels ? 1'000'000 : defaultFrames);
    long long frame = 0;
    while (!ShouldStop(frame)) {
        if (!options.frames && frame >= limit) {
            safetyStopReached = options.levels.has_value() || options.maxFrames.has_value();
            break;
        }
        scene.Frame(frameSeconds);
        ++frame;
    }
    if (safetyStopReached) std::fprintf(stderr, "stopped by the safety limit after %lld frames\n", frame);
    const int levels = RootManager::levelManager ? RootManager::levelManager->FinishedLevelCount() : 0;
    if (options.autopilot || !options.frames)
        std::printf("ran %lld frames (%.1f s of game time), %d levels finished, %d errors\n", frame,
                    scene.Clock().time, levels, scene.ErrorCount());
    return (scene.ErrorCount() > 0 || safetyStopReached) ? 3 : 0;
}
