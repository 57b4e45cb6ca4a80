/*
 * Opens an SDL2 window with a GL context and turns its events into one stream of pointer events.
 * The constructor settles the driver and the size, then tries context kinds in turn until one
 * opens. Afterwards PollEvents converts mouse and touch positions to virtual-screen pixels and
 * queues them, letting either the mouse or one finger hold the pointer at a time. The destructor
 * takes everything down in reverse order.
 */
#include "platform/window/SdlWindow.h"

#include "platform/core/GameError.h"
#include "platform/input/InputQueue.h"
#include "platform/window/Screen.h"
#include <SDL.h>
#include <algorithm>
#include <cstdlib>

namespace {

// SDL reads these attributes when it creates the window and the context, so this has to run before
// both. The reset clears what an earlier attempt asked for.
void RequestContext(bool gles) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // A renderer at high quality draws into its own multisampled image and the window only shows
    // it; at low quality it draws straight into the window, which then needs a depth buffer.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}
} // namespace

// The virtual size is fixed here from the settings, however small the real window opens or is
// later resized. A failure throws InvalidOperationError.
SdlWindow::SdlWindow(const WindowSettings& settings)
    : virtualSize(static_cast<float>(settings.width), static_cast<float>(settings.height)) {
    // No display: draw into memory (the screenshot path), unless the user chose a driver.
    if (!Window::HasDisplay() && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0"); // touches come as fingers, not as a mouse too
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw InvalidOperationError(std::string("the window system did not start: ") + SDL_GetError());

    // The requested size where the desktop has room for it; otherwise fitted into the desktop,
    // keeping the portrait aspect.
    int w = settings.width, h = settings.height;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 && (w > usable.w || h > usable.h)) {
        // One factor for both sides keeps the aspect. A 720 by 1280 window on a usable area of
        // 1920 by 1040 takes the height's factor, 1040 * 0.9 / 1280 = 0.73, and opens at about 526
        // by 936. A window that fits the area is not shrunk, even above the 0.9 share.
        const float scale = std::min({1.0f, usable.w * DESKTOP_FILL / w, usable.h * DESKTOP_FILL / h});
        w = std::max(1, static_cast<int>(w * scale));
        h = std::max(1, static_cast<int>(h * scale));
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;

#ifdef __EMSCRIPTEN__
    const bool contextKinds[] = {true}; // WebGL2 is OpenGL ES 3.0
#else
    const bool contextKinds[] = {false, true};
#endif
    // Desktop GL is tried first, then GLES. Each round makes a new window, because the attributes
    // apply from the window's creation on; a window whose context failed is destroyed before the
    // next try.
    for (bool tryGles : contextKinds) {
        RequestContext(tryGles);
        window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!window) continue;
        context = SDL_GL_CreateContext(window);
        if (context) {
            gles = tryGles;
            break;
        }
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    if (!window || !context) {
        // The message is copied before the shutdown call, which could change it. The subsystem is
        // closed here because the destructor does not run when a constructor throws.
        const std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw InvalidOperationError("no window with OpenGL 3.3 or OpenGL ES 3.0 could be opened: " + why);
    }
    SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context));
    // Needs the context made current just above, as the swap interval belongs to the current
    // context.
    SetVSync(0);
    float dpi = 0;
    // When the display gives no usable value, Screen keeps the one it has.
    if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0 && dpi > 0) Screen::SetDpi(dpi);
}

SdlWindow::~SdlWindow() {
    // The context goes before the window it was created for.
    if (context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::SetVSync(int interval) {
    // Some drivers (Xvfb among them) answer "not supported"; their interval is 0 anyway.
    SDL_GL_SetSwapInterval(interval);
}

glm::vec2 SdlWindow::ToScreen(float windowX, float windowY) const {
    // The size is read on every call, so positions stay right after a resize.
    const glm::ivec2 size = WindowSize();
    return Window::WindowToScreen({windowX, windowY}, glm::vec2(size), virtualSize);
}

void SdlWindow::PollEvents(InputQueue& queue, int64_t frame) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: closeRequested = true; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // Drops a press while the button already counts as held and a release that had no
            // accepted press, so Down and Up from the mouse alternate. The mouse is also ignored
            // while a finger holds the pointer.
            if (down == mouseHeld || primaryFinger >= 0) break;
            mouseHeld = down;
            const glm::vec2 p = ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            queue.Push(frame, down ? PointerEventType::Down : PointerEventType::Up, p.x, p.y);
            break;
        }
        case SDL_MOUSEMOTION: {
            // Moves are queued whether or not the button is held.
            if (e.motion.which == SDL_TOUCH_MOUSEID || primaryFinger >= 0) break;
            const glm::vec2 p = ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            queue.Push(frame, PointerEventType::Move, p.x, p.y);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const long long id = static_cast<long long>(e.tfinger.fingerId);
            // A finger takes the pointer only when it lands while no other finger and no mouse
            // button holds it. Events of further fingers are dropped below.
            if (e.type == SDL_FINGERDOWN && primaryFinger < 0 && !mouseHeld) primaryFinger = id;
            if (id != primaryFinger) break;
            const glm::ivec2 size = WindowSize();
            // SDL gives touch positions as fractions of the window, so they are scaled to window
            // points first: 0.5 across a window 400 wide becomes 200.
            const glm::vec2 p = ToScreen(e.tfinger.x * size.x, e.tfinger.y * size.y);
            const PointerEventType type = e.type == SDL_FINGERDOWN ? PointerEventType::Down
                                          : e.type == SDL_FINGERUP ? PointerEventType::Up
                                                                   : PointerEventType::Move;
            queue.Push(frame, type, p.x, p.y);
            // Cleared only after the Up is queued. A second finger still resting on the screen
            // does not take over; the pointer waits for a new touch.
            if (e.type == SDL_FINGERUP) primaryFinger = -1;
            break;
        }
        default: break;
        }
    }
}

void SdlWindow::SwapBuffers() {
    SDL_GL_SwapWindow(window);
}

glm::ivec2 SdlWindow::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return {w, h};
}

glm::ivec2 SdlWindow::WindowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return {w, h};
}

std::string SdlWindow::Describe() const {
    // SDL returns null when no video driver is running, and a string cannot be built from that.
    const char* driver = SDL_GetCurrentVideoDriver();
    return std::string("SDL2 ") + (driver ? driver : "?") + (gles ? ", OpenGL ES 3.0" : ", OpenGL 3.3 core");
}
