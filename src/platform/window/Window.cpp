/*
 * Creates the SDL window and holds the arithmetic that places the virtual screen inside a real
 * window. WindowToScreen builds on Letterbox, so drawing that uses the same box agrees with the
 * pointer.
 */
#include "platform/window/Window.h"

#include "platform/window/SdlWindow.h"
#include <algorithm>
#include <cstdlib>

std::unique_ptr<Window> Window::Create(const WindowSettings& settings) {
    return std::make_unique<SdlWindow>(settings);
}

bool Window::HasDisplay() {
#ifdef __EMSCRIPTEN__
    return true;
#else
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
#endif
}

glm::vec4 Window::Letterbox(glm::vec2 windowSize, glm::vec2 virtualSize) {
    if (windowSize.x <= 0 || windowSize.y <= 0 || virtualSize.x <= 0 || virtualSize.y <= 0) return {0, 0, 0, 0};
    // The tighter side decides: 720 by 1280 in a 1000 by 1000 window scales by 0.78125 to 562.5 by
    // 1000, with bars 218.75 wide left and right.
    const float scale = std::min(windowSize.x / virtualSize.x, windowSize.y / virtualSize.y);
    const glm::vec2 size = virtualSize * scale;
    const glm::vec2 origin = (windowSize - size) * 0.5f;
    return {origin.x, origin.y, size.x, size.y};
}

glm::vec2 Window::WindowToScreen(glm::vec2 point, glm::vec2 windowSize, glm::vec2 virtualSize) {
    const glm::vec4 box = Letterbox(windowSize, virtualSize);
    if (box.z <= 0 || box.w <= 0) return glm::vec2(0.0f);
    // Window points grow downward; the virtual screen's y grows upward.
    const glm::vec2 fromBottomLeft(point.x - box.x, (windowSize.y - point.y) - box.y);
    // Not clamped: a point on a bar gives a coordinate below zero or beyond the virtual size.
    return fromBottomLeft / glm::vec2(box.z, box.w) * virtualSize;
}
