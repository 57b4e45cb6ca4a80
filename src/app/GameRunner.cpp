#include "app/GameRunner.h"

#include "app/Autopilot.h"
#include "app/FrameStats.h"
#include "app/GameWorld.h"
#include "app/SavedData.h"
#include "app/WindowedRun.h"
#include "core/LevelManager.h"
#include "core/RootManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/camera/Camera.h"
#include "platform/core/GameError.h"
#include "platform/input/InputSystem.h"
#include "platform/resources/AssetRoots.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"
#include "platform/scene/Scene.h"
#include "platform/window/Window.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

namespace {
// Exit statuses.
constexpr int BAD_OPTION = 2;
constexpr int ERROR_REPORTED = 3;
// Without --max-frames, a run of N levels stops after N times this many frames: a level that
// lasts longer is stuck, and the run must end.
constexpr long long SAFETY_FRAMES_PER_LEVEL = 20'000;

long long SafetyLimit(long long levels) {
    return levels > std::numeric_limits<long long>::max() / SAFETY_FRAMES_PER_LEVEL
               ? std::numeric_limits<long long>::max()
               : levels * SAFETY_FRAMES_PER_LEVEL;
}

unsigned long long ClockSeed() {
    return static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
}
} // namespace

// The run's world and what it costs; in a browser the page's frame loop outlives Run.
struct GameRunner::Parts {
    std::unique_ptr<GameWorld> world;
    std::optional<FrameStats> stats;
};

GameRunner::GameRunner(CommandLine options) : options(std::move(options)) {}

GameRunner::~GameRunner() = default;

int GameRunner::Run() {
    if (options.printAnalytics) return SavedData::PrintAnalytics(options.savePath);
    if (!options.assetsFolder.empty()) {
        Resources& resources = Resources::Instance();
        resources.SetRoots(AssetRoots::WithOverride(options.assetsFolder, resources.Roots()));
    }
    // A screenshot needs no display: it renders off-screen.
    if (!options.headless && !Window::HasDisplay() && options.screenshotFile.empty()) {
        std::fprintf(
            stderr, "No display found (DISPLAY and WAYLAND_DISPLAY are unset): running the headless autopilot demo.\n");
        options.headless = true;
        options.autopilot = true;
        if (!options.frames && !options.levels) options.levels = 3;
    }
    GameWorld::Options world;
    world.seed = options.seed ? *options.seed : ClockSeed();
    world.width = options.width;
    world.height = options.height;
    if (options.safeArea) {
        const std::vector<int>& a = *options.safeArea;
        world.safeArea = ScreenRect{static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2]),
                                    static_cast<float>(a[3])};
    }
    // Pointer input: the window, the --input script and the autopilot share one queue.
    std::string scriptError;
    if (!options.inputFile.empty())
        world.onInput = [this, &scriptError](InputSystem& input) {
            try {
                input.Queue().LoadScript(options.inputFile);
            } catch (const GameError& e) {
                scriptError = e.what();
                throw;
            }
        };
    if (!options.headless) world.window = &options;
    // Sound: the machine's output in a window, a silent device headless, or the --audio-wave
    // file mixed in step with game time.
    world.sound = !options.audioWaveFile.empty() ? AudioSystem::Output::Wave
                  : options.headless             ? AudioSystem::Output::Silent
                                                 : AudioSystem::Output::Speakers;
    world.waveFile = options.audioWaveFile;
    world.traceFile = options.traceFile;
    world.saveLocation = options.savePath;
    parts = std::make_unique<Parts>();
    try {
        parts->world = std::make_unique<GameWorld>(world);
    } catch (const GameError&) {
        if (scriptError.empty()) throw;
        // A script that cannot be played is a bad option, like a bad value on the line.
        std::fprintf(stderr, "pickpocket: %s\n", scriptError.c_str());
        return BAD_OPTION;
    }
    Scene& scene = parts->world->GetScene();
    WindowedRun* windowed = parts->world->Window();
    // The built-in player taps and drags through the same queue as a finger.
    if (options.autopilot) autopilot = std::make_unique<Autopilot>(scene);
    scene.Instantiate(*Template::Load(options.scene.empty() ? MAIN_SCENE : options.scene));
    // Until the game's street has a camera, a window shows the renderer's demo street.
    if (windowed && options.scene.empty() && !Camera::Main()) scene.Instantiate(*Template::Load(VIEW_DEMO_SCENE));
    int status = 0;
    FrameStats& stats = parts->stats.emplace(options.statsFile, windowed ? "window" : "headless");
    if (windowed) {
        windowed->Run(
            scene,
            [this, &scene](long long frame) {
                scene.GetTrace().Flush();
                if (HitNonFiniteValue()) return true;
                if (autopilot && !ShouldStop(frame)) autopilot->BeforeFrame(scene.Clock().frameCount);
                return ShouldStop(frame);
            },
            stats);
        status = scene.ErrorCount() > 0 ? ERROR_REPORTED : 0;
    } else {
        status = RunHeadless(scene, stats);
    }
    stats.Write();
    autopilot.reset();
    parts.reset();
    return status;
}

bool GameRunner::HitNonFiniteValue() const {
    if (parts->world->GetScene().RefusedValueCount() == 0) return false;
    std::fprintf(stderr, "stopped: a value that is not a finite number reached a transform\n");
    return true;
}

bool GameRunner::ShouldStop(long long frame) const {
    if (options.frames && frame >= *options.frames) return true;
    if (options.levels && RootManager::levelManager &&
        RootManager::levelManager->FinishedLevelCount() >= *options.levels)
        return true;
    return false;
}

int GameRunner::RunHeadless(Scene& scene, FrameStats& stats) {
    const float frameSeconds = 1.0f / options.fps;
    // Without a stop condition a headless run would never end: one minute of game time.
    const long long defaultFrames = static_cast<long long>(options.fps * 60);
    const long long limit =
        options.maxFrames ? *options.maxFrames : (options.levels ? SafetyLimit(*options.levels) : defaultFrames);
    long long frame = 0;
    while (!ShouldStop(frame)) {
        if (!options.frames && frame >= limit) {
            safetyStopReached = options.levels.has_value() || options.maxFrames.has_value();
            break;
        }
        stats.BeginFrame();
        if (autopilot) autopilot->BeforeFrame(scene.Clock().frameCount);
        scene.Frame(frameSeconds);
        stats.EndFrame(nullptr);
        ++frame;
        // What the frame traced is on disk before the next one runs, whatever ends the process.
        scene.GetTrace().Flush();
        if (HitNonFiniteValue()) break;
    }
    if (safetyStopReached) std::fprintf(stderr, "stopped by the safety limit after %lld frames\n", frame);
    const int levels = RootManager::levelManager ? RootManager::levelManager->FinishedLevelCount() : 0;
    if (options.autopilot || !options.frames)
        std::printf("ran %lld frames (%.1f s of game time), %d levels finished, %d errors\n", frame, scene.Clock().time,
                    levels, scene.ErrorCount());
    return (scene.ErrorCount() > 0 || safetyStopReached) ? ERROR_REPORTED : 0;
}
