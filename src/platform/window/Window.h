#pragma once
// The game's window with its GL context, behind a small interface so that another backend
// (a browser canvas) is one more implementation. It feeds pointer events into the input queue
// in virtual-screen pixels and reports when the player closes it.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>

class InputQueue;

struct WindowSettings {
    std::string title = "Pickpocket Dash";
    int width = 720; // the virtual screen; the window may open smaller to fit the desktop
    int height = 1280;
    bool resizable = true;
    bool hidden = false; // screenshots render without showing a window
};

class Window {
public:
    virtual ~Window() = default;

    // Opens the platform's window (SDL2 on the desktop) with a GL 3.3 core context, or
    // GLES 3.0 where that is what there is; throws InvalidOperationError when neither opens.
    static std::unique_ptr<Window> Create(const WindowSettings& settings);
    // Whether there is a screen to open a window on: a desktop session (DISPLAY or
    // WAYLAND_DISPLAY), or the page's canvas in a browser.
    static bool HasDisplay();

    // Takes the pending window events: pointer events go to `queue` for `frame`, a close
    // request sets ShouldClose, resizes update the size.
    virtual void PollEvents(InputQueue& queue, int64_t frame) = 0;
    virtual bool ShouldClose() const = 0;
    virtual void SwapBuffers() = 0;
    virtual glm::ivec2 DrawableSize() const = 0; // framebuffer pixels (high-DPI aware)
    virtual glm::ivec2 WindowSize() const = 0;   // window points, as pointer events come
    virtual void SetVSync(int interval) = 0;     // "not supported" is fine: the interval is 0 anyway
    virtual std::string Describe() const = 0;    // backend, driver and GL version, for messages

    // Where the virtual screen (scaled to fit, aspect kept) lies in a window of `windowSize`:
    // x, y from the bottom-left, width, height.
    static glm::vec4 Letterbox(glm::vec2 windowSize, glm::vec2 virtualSize);
    // A window point (origin top-left, y down) to virtual-screen pixels (origin bottom-left).
    static glm::vec2 WindowToScreen(glm::vec2 point, glm::vec2 windowSize, glm::vec2 virtualSize);
};
