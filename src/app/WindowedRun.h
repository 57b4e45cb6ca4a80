#pragma once
// The run with a window: opens it (hidden, and off-screen where there is no display, for a
// screenshot), adds the renderer to the scene, and drives the frame loop: window events into
// the input queue, the frame, the picture shown, the rest of the frame slept away to the
// target frame rate (not with --uncapped). A screenshot run steps the game at the fixed 1/fps like a headless run
// and saves the last frame. In a browser the page calls for each frame instead of the loop.
#include "app/CommandLine.h"
#include <chrono>
#include <functional>
#include <memory>

class FrameStats;
class Scene;
class Window;
class RenderSystem;
class InputSystem;

class WindowedRun {
public:
    // Throws InvalidOperationError when no window with GL can be opened.
    WindowedRun(const CommandLine& options, InputSystem& input);
    ~WindowedRun();

    void Attach(Scene& scene);
    // Runs until `shouldStop(frame)` says so or the player closes the window; returns the
    // number of frames run. Writes the screenshot when one was asked for.
    // Each frame's cost goes to `stats`.
    long long Run(Scene& scene, const std::function<bool(long long)>& shouldStop, FrameStats& stats);

    // The longest frame the game's clock takes from the wall clock (a stall does not jump).
    static constexpr float MAX_FRAME_SECONDS = 0.1f;

private:
    using Clock = std::chrono::steady_clock;
    // One frame: window events in, the frame, the picture out.
    void Step(Scene& scene, FrameStats& stats);

    const CommandLine& options;
    InputSystem& input;
    std::unique_ptr<Window> window;
    std::unique_ptr<RenderSystem> renderer;
    long long frame = 0;
    int vsync = 0;
    Clock::time_point last = Clock::now();
#ifdef __EMSCRIPTEN__
    static void BrowserFrame(void* run);
    Scene* webScene = nullptr;
    FrameStats* webStats = nullptr;
    std::function<bool(long long)> webShouldStop;
#endif
};
