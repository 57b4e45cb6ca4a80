#pragma once
// The screen the game draws on: the virtual screen of the run (--size, or the window's render
// target), its orientation, the safe area that notches and rounded corners leave free, and the
// display settings the game asks for. Pixels from the bottom-left, y up, as the pointer and the
// canvas use them.
//
// The window sets the size; the command line's --safe-area simulates a phone's notch (on a
// desktop the safe area is the whole screen). Vertical sync, frame rate and resolution requests
// are stored here and applied by the window, which reads them every frame.
#include "platform/ui/Rect.h"
#include <glm/glm.hpp>
#include <optional>

enum class ScreenOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

struct Resolution {
    int width = 0;
    int height = 0;
    int refreshRate = 0;
    bool operator==(const Resolution&) const = default;
};

class Screen {
public:
    static int Width();
    static int Height();
    static ScreenOrientation Orientation();
    // The part of the screen free of notches; the whole screen unless a safe area is simulated.
    static Rect SafeArea();
    // Phones report orientation changes; a desktop window only changes size.
    static bool IsMobilePlatform() { return false; }

    // The run sets the virtual screen (--size) and, when the window's render target changes,
    // the new size. A simulated safe area scales with the screen.
    static void SetSize(int width, int height);
    // Simulates a phone's safe area in pixels of the current size; nullopt for none.
    static void SetSimulatedSafeArea(std::optional<Rect> area);

    // A desktop never switches to full screen: the request only resizes the render target,
    // which the window applies (it calls SetSize when it has). The request is kept for it.
    static void SetResolution(int width, int height, bool fullScreen, int refreshRate = 0);
    static Resolution CurrentResolution();
    static std::optional<Resolution> RequestedResolution();
    static bool FullScreen() { return false; }

    // 0 = no vertical sync; the window applies it.
    static void SetVSyncCount(int count);
    static int VSyncCount();
    // Frames per second the game asks for; -1 = as fast as the platform goes.
    static void SetTargetFrameRate(int fps);
    static int TargetFrameRate();

    // Back to a 720 x 1280 portrait screen with no requests (tests, a new run).
    static void Reset();

    static constexpr int DEFAULT_WIDTH = 720;
    static constexpr int DEFAULT_HEIGHT = 1280;
};
