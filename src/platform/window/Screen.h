#pragma once
// The virtual screen the game draws to and reads the pointer in: `--size` pixels (720 × 1280
// by default), origin bottom-left, y up, whatever the real window's size or pixel density.
// Also the phone's safe area, the display requests the game makes (resolution, vertical sync,
// frame rate) and the window's real size. The same in headless runs.
#include <glm/glm.hpp>

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScreenRect&) const = default;
};

class Screen {
public:
    static int Width();
    static int Height();
    // The part of the screen no notch or rounded corner covers (the whole screen by default).
    static ScreenRect SafeArea();
    static ScreenOrientation Orientation();
    static float Dpi();

    // Requests of the game; a desktop window keeps its virtual size and ignores the resolution.
    static void SetResolution(int width, int height, bool fullScreen, int refreshRate = 60);
    static glm::ivec2 RequestedResolution();
    static void SetVSyncCount(int count); // 0 off (the game's choice); the window applies it
    static int VSyncCount();

    // Set by the runner and the window backend.
    static void SetSize(int width, int height);
    static void SetSafeArea(const ScreenRect& area);
    static void SetOrientation(ScreenOrientation orientation);
    static void SetDpi(float dpi);
    // Back to 720 × 1280, portrait, the whole screen safe (between runs and tests).
    static void Reset();

    static constexpr int DEFAULT_WIDTH = 720;
    static constexpr int DEFAULT_HEIGHT = 1280;
};
