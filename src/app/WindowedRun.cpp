#include "app/WindowedRun.h"

#include "app/FrameStats.h"
#include "app/WebPage.h"
#include "platform/input/InputSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Scene.h"
#include "platform/window/Screen.h"
#include "platform/window/Window.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

WindowedRun::WindowedRun(const CommandLine& o, InputSystem& in) : options(o), input(in) {
    WindowSettings settings;
    settings.width = options.width;
    settings.height = options.height;
    settings.hidden = !options.screenshotFile.empty();
    window = Window::Create(settings);
    // A screenshot reads the picture back from the renderer's own image; play may draw straight
    // into the window.
    renderer = std::make_unique<RenderSystem>(options.width, options.height, options.quality, !settings.hidden);
    if (!options.screenshotFile.empty())
        std::fprintf(stderr, "rendering %dx%d with %s (%s)\n", options.width, options.height,
                     window->Describe().c_str(), renderer->Describe().c_str());
}

WindowedRun::~WindowedRun() {
    // The renderer's GL objects go before the context that holds them.
    renderer.reset();
    window.reset();
}

void WindowedRun::Attach(Scene& scene) {
    scene.AddSystem(*renderer);
}

long long WindowedRun::Run(Scene& scene, const std::function<bool(long long)>& shouldStop, FrameStats& stats) {
    stats.SetRenderer(renderer->Describe());
#ifdef __EMSCRIPTEN__
    // The browser calls for each frame (requestAnimationFrame) and this call never returns: the
    // run's parts live on the heap, and the stop condition is kept here.
    webScene = &scene;
    webStats = &stats;
    webShouldStop = shouldStop;
    emscripten_set_main_loop_arg(&WindowedRun::BrowserFrame, this, 0, 1);
#endif
    const bool screenshot = !options.screenshotFile.empty();
    while (!shouldStop(frame) && !window->ShouldClose())
        Step(scene, stats);
    if (screenshot) {
        renderer->SaveScreenshot(options.screenshotFile);
        std::printf("saved %s after %lld frames (%d draws, %lld triangles in the last)\n",
                    options.screenshotFile.c_str(), frame, renderer->LastFrameStats().draws,
                    static_cast<long long>(renderer->LastFrameStats().triangles));
    }
    return frame;
}

void WindowedRun::Step(Scene& scene, FrameStats& stats) {
    const bool screenshot = !options.screenshotFile.empty();
    const float fixedSeconds = 1.0f / options.fps;
    const Clock::time_point start = Clock::now();
    stats.BeginFrame();
    window->PollEvents(input.Queue(), scene.Clock().frameCount);
    if (Screen::VSyncCount() != vsync) {
        vsync = Screen::VSyncCount();
        window->SetVSync(vsync);
    }
    // A screenshot steps the game like a headless run; play follows the wall clock, except
    // right after a pause (a hidden browser tab), which the game does not live through.
    const float elapsed = std::chrono::duration<float>(start - last).count();
    const bool resumed = WebPage::TakeResumed();
    const float dt = screenshot || frame == 0 || resumed ? fixedSeconds : std::clamp(elapsed, 0.0f, MAX_FRAME_SECONDS);
    last = start;
    if (!screenshot) {
        const glm::ivec2 drawable = window->DrawableSize();
        renderer->SetWindowSize(drawable.x, drawable.y);
    }
    scene.Frame(dt);
    if (!screenshot) {
        const glm::ivec2 drawable = window->DrawableSize();
        renderer->Present(drawable.x, drawable.y);
        window->SwapBuffers();
    } else if (stats.Enabled()) {
        // The picture is finished before its time is taken.
        renderer->WaitIdle();
    }
    stats.EndFrame(&renderer->LastFrameStats());
#ifndef __EMSCRIPTEN__
    if (!screenshot && !options.uncapped) {
        // Sleep what is left of the frame at the target rate (vertical sync is off).
        const float target = scene.Clock().targetFrameRate > 0 ? scene.Clock().targetFrameRate : 60.0f;
        const auto budget = std::chrono::duration<double>(1.0 / target);
        const auto spent = Clock::now() - start;
        if (spent < budget) std::this_thread::sleep_for(budget - spent);
    }
#endif
    scene.Clock().lastFrameRealSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    ++frame;
}

#ifdef __EMSCRIPTEN__
void WindowedRun::BrowserFrame(void* run) {
    WindowedRun& self = *static_cast<WindowedRun*>(run);
    Scene& scene = *self.webScene;
    if (self.webShouldStop(self.frame) || self.window->ShouldClose()) {
        emscripten_cancel_main_loop();
        return;
    }
    self.Step(scene, *self.webStats);
    WebPage::PublishStatus(scene);
    WebPage::KeepSaves();
}
#endif
