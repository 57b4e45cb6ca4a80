#pragma once
// Runs the game as the command line asks: loads the main scene and drives the frame loop,
// with a window or headless, until the run's stop condition.
#include "app/CommandLine.h"
#include <memory>

class Autopilot;
class FrameStats;
class Scene;

class GameRunner {
public:
    explicit GameRunner(CommandLine options);
    ~GameRunner();
    // The exit status: 0 completed, 2 an input script that cannot be played, 3 an error was
    // reported or the safety stop was reached.
    int Run();

    static constexpr const char* MAIN_SCENE = "Scenes/Main";
    static constexpr const char* VIEW_DEMO_SCENE = "Scenes/ViewDemo";

private:
    int RunHeadless(Scene& scene, FrameStats& stats);
    bool ShouldStop(long long frame) const;
    // A value that is no number reached a transform during this run: the run stops (status 3).
    bool HitNonFiniteValue() const;

    CommandLine options;
    bool safetyStopReached = false;
    std::unique_ptr<Autopilot> autopilot; // with --autopilot
    struct Parts;
    std::unique_ptr<Parts> parts; // the run's world (systems, scene, saved data) and its costs
};
