#pragma once
// The desktop window through SDL2: portrait, fitted to the desktop with its aspect kept,
// resizable and high-DPI aware, with a GL 3.3 core context (GLES 3.0 as the fallback).
// Where there is no display it renders off-screen (SDL's offscreen driver), for screenshots.
// Only the window module includes this header.
#include "platform/window/Window.h"

struct SDL_Window;

class SdlWindow : public Window {
public:
    explicit SdlWindow(const WindowSettings& settings);
    ~SdlWindow() override;

    void PollEvents(InputQueue& queue, int64_t frame) override;
    bool ShouldClose() const override { return closeRequested; }
    void SwapBuffers() override;
    glm::ivec2 DrawableSize() const override;
    glm::ivec2 WindowSize() const override;
    void SetVSync(int interval) override;
    std::string Describe() const override;

    // Of the desktop's usable area a new window too big for it takes this much.
    static constexpr float DESKTOP_FILL = 0.9f;

private:
    glm::vec2 ToScreen(float windowX, float windowY) const;

    SDL_Window* window = nullptr;
    void* context = nullptr; // SDL_GLContext
    glm::vec2 virtualSize;
    long long primaryFinger = -1; // the first touch, while it is down
    bool mouseHeld = false;
    bool closeRequested = false;
    bool gles = false;
};
