#pragma once
// Fits a canvas's child "SafeArea" to the part of the screen that no notch or rounded corner
// covers, so everything below it (the HUD) stays visible on any phone. It sits on the canvas.
//
// Every canvas that carries one is fitted whenever the screen's safe area changes; the first of
// them that is still alive watches the screen for all of them. A change of orientation (on a
// phone) or of resolution fires OnResolutionOrOrientationChanged and re-fits nothing by itself.
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/UiEvent.h"
#include "platform/window/Screen.h"
#include <glm/glm.hpp>
#include <vector>
#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

class Canvas;
class RectTransform;

class UISafeArea : public Behaviour {
public:
    // Class-wide: one record of the screen for every canvas, kept for the whole run.
    static inline std::vector<UISafeArea*> helpers; // in the order they woke up
    static inline UiEvent<> OnResolutionOrOrientationChanged{nullptr, "OnResolutionOrOrientationChanged"};
    static inline bool screenChangeVarsInitialized = false;
    static inline ScreenOrientation lastOrientation = ScreenOrientation::LandscapeLeft;
    static inline glm::vec2 lastResolution{0.0f};
    static inline ScreenRect lastSafeArea{};

    // Run-time state of this canvas.
    Ref<Canvas> canvas;
    Ref<RectTransform> rectTransform;
    Ref<RectTransform> safeAreaTransform; // the child "SafeArea", when there is one

    // Anchors the child "SafeArea" to the screen's safe area.
    void ApplySafeArea();

    // Forgets what was recorded of the screen, as a fresh run starts (between tests).
    static void ForgetScreen();

    ~UISafeArea() override;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Orientation changes only happen on a phone; a desktop window reports them as resizes.
    static constexpr bool IsMobilePlatform =
#if defined(__ANDROID__) || (defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE)
        true;
#else
        false;
#endif

    static void OrientationChanged();
    static void ResolutionChanged();
    static void SafeAreaChanged();
    static glm::vec2 ScreenResolution();
    void Unregister();
};
