/*
 * Keeps the screen size, the simulated safe area and the display requests in one shared state
 * behind static functions. SetSize changes the size at once, while resolution, vertical sync and
 * frame rate are only stored for reading back.
 */
#include "platform/ui/Screen.h"

#include <algorithm>

namespace {
struct ScreenState {
    int width = Screen::DEFAULT_WIDTH;
    int height = Screen::DEFAULT_HEIGHT;
    std::optional<Rect> simulatedSafeArea;
    std::optional<Resolution> requested;
    int vSyncCount = 1;
    int targetFrameRate = -1;
};

ScreenState& State() {
    static ScreenState state;
    return state;
}
} // namespace

int Screen::Width() { return State().width; }
int Screen::Height() { return State().height; }

ScreenOrientation Screen::Orientation() {
    // A square screen counts as portrait.
    return State().height >= State().width ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
}

Rect Screen::SafeArea() {
    const ScreenState& s = State();
    if (!s.simulatedSafeArea) return Rect{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
    // Never larger than the screen, whatever the command line said.
    Rect a = *s.simulatedSafeArea;
    const float x0 = std::clamp(a.x, 0.0f, static_cast<float>(s.width));
    const float y0 = std::clamp(a.y, 0.0f, static_cast<float>(s.height));
    // Clamping from x0 up keeps the width from going negative; an area from -20 with width 100
    // becomes 0 … 80.
    const float x1 = std::clamp(a.x + a.width, x0, static_cast<float>(s.width));
    const float y1 = std::clamp(a.y + a.height, y0, static_cast<float>(s.height));
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

void Screen::SetSize(int width, int height) {
    ScreenState& s = State();
    // At least one pixel, since a later call divides by the stored size.
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (s.simulatedSafeArea && (width != s.width || height != s.height)) {
        // The notch stays where it is on the phone: scale the simulated area with the screen.
        const float sx = static_cast<float>(width) / s.width;
        const float sy = static_cast<float>(height) / s.height;
        Rect& a = *s.simulatedSafeArea;
        a = Rect{a.x * sx, a.y * sy, a.width * sx, a.height * sy};
    }
    s.width = width;
    s.height = height;
}

void Screen::SetSimulatedSafeArea(std::optional<Rect> area) { State().simulatedSafeArea = area; }

void Screen::SetResolution(int width, int height, bool /*fullScreen*/, int refreshRate) {
    // An invalid request leaves the earlier one in place.
    if (width <= 0 || height <= 0) return;
    State().requested = Resolution{width, height, refreshRate};
}

Resolution Screen::CurrentResolution() {
    const ScreenState& s = State();
    // The size is the actual one; the refresh rate merely echoes the request, or is 0 without one.
    return Resolution{s.width, s.height, s.requested ? s.requested->refreshRate : 0};
}

std::optional<Resolution> Screen::RequestedResolution() { return State().requested; }

void Screen::SetVSyncCount(int count) { State().vSyncCount = std::max(count, 0); }
int Screen::VSyncCount() { return State().vSyncCount; }
void Screen::SetTargetFrameRate(int fps) { State().targetFrameRate = fps <= 0 ? -1 : fps; }
int Screen::TargetFrameRate() { return State().targetFrameRate; }

void Screen::Reset() { State() = ScreenState{}; }
