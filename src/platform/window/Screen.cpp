/*
 * Holds the virtual screen's state in one file-wide record that the static methods read and write.
 * The setters only store values: nothing here touches a real window, so whoever applies a request
 * has to read it back.
 */
#include "platform/window/Screen.h"

#include "platform/core/GameError.h"

namespace {
struct ScreenState {
    int width = Screen::DEFAULT_WIDTH;
    int height = Screen::DEFAULT_HEIGHT;
    bool safeAreaSet = false;
    ScreenRect safeArea;
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    float dpi = 96.0f;
    // Stays at zero by zero until the game asks for a resolution.
    glm::ivec2 requested{0, 0};
    int vsync = 1;
};
ScreenState state;
} // namespace

int Screen::Width() {
    return state.width;
}
int Screen::Height() {
    return state.height;
}

ScreenRect Screen::SafeArea() {
    // Until an area is set, the result follows the current size; once set, it stays as given even
    // when SetSize changes the screen.
    if (state.safeAreaSet) return state.safeArea;
    return ScreenRect{0, 0, static_cast<float>(state.width), static_cast<float>(state.height)};
}

ScreenOrientation Screen::Orientation() {
    return state.orientation;
}
float Screen::Dpi() {
    return state.dpi;
}

void Screen::SetResolution(int width, int height, bool, int) {
    state.requested = {width, height};
}
glm::ivec2 Screen::RequestedResolution() {
    return state.requested;
}
void Screen::SetVSyncCount(int count) {
    state.vsync = count;
}
int Screen::VSyncCount() {
    return state.vsync;
}

void Screen::SetSize(int width, int height) {
    // Checked before either field is written, so a refused size leaves the old one whole.
    if (width <= 0 || height <= 0) throw ArgumentOutOfRangeError("the screen needs a positive size");
    state.width = width;
    state.height = height;
}

void Screen::SetSafeArea(const ScreenRect& area) {
    state.safeArea = area;
    state.safeAreaSet = true;
}

void Screen::SetOrientation(ScreenOrientation orientation) {
    state.orientation = orientation;
}
void Screen::SetDpi(float dpi) {
    state.dpi = dpi;
}
void Screen::Reset() {
    state = ScreenState{};
}
