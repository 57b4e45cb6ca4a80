/*
 * Anchors a canvas's safe-area child to the screen and detects screen changes by polling. Awake
 * registers the canvas in the shared list, records the screen if nobody has yet, and fits the
 * child once. From then on Update, in the front canvas alone, compares the live screen with the
 * shared record. Each handler stores the new value before it acts, so one change is handled once.
 */
#include "ui/UISafeArea.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include <algorithm>

void UISafeArea::Awake() {
    if (std::find(helpers.begin(), helpers.end(), this) == helpers.end()) helpers.push_back(this);
    canvas = GetGameObject().GetComponent<Canvas>();
    rectTransform = GetGameObject().GetComponent<RectTransform>();
    Transform* child = GetTransform().Find("SafeArea");
    safeAreaTransform = child ? child->GetGameObject().GetComponent<RectTransform>() : nullptr;

    // The first canvas records the screen before anything compares with it, so the start of a
    // run reports no change.
    if (!screenChangeVarsInitialized) {
        lastOrientation = Screen::Orientation();
        lastResolution = ScreenResolution();
        lastSafeArea = Screen::SafeArea();
        screenChangeVarsInitialized = true;
    }
    ApplySafeArea();
}

void UISafeArea::Update() {
    // One canvas watches for all of them.
    if (helpers.front() != this) return;
    // Tested before the resolution: turning a phone usually swaps width and height too, and
    // OrientationChanged records both, so the event fires once rather than twice.
    if (IsMobilePlatform && Screen::Orientation() != lastOrientation) OrientationChanged();
    if (Screen::SafeArea() != lastSafeArea) SafeAreaChanged();
    if (ScreenResolution() != lastResolution) ResolutionChanged();
}

void UISafeArea::OrientationChanged() {
    lastOrientation = Screen::Orientation();
    lastResolution = ScreenResolution();
    OnResolutionOrOrientationChanged.Invoke();
}

void UISafeArea::ResolutionChanged() {
    lastResolution = ScreenResolution();
    OnResolutionOrOrientationChanged.Invoke();
}

void UISafeArea::SafeAreaChanged() {
    lastSafeArea = Screen::SafeArea();
    // Copied: a canvas fitted here may create or remove another.
    const std::vector<UISafeArea*> fitted = helpers;
    for (UISafeArea* helper : fitted)
        helper->ApplySafeArea();
}

void UISafeArea::ApplySafeArea() {
    if (!safeAreaTransform) return;
    const ScreenRect area = Screen::SafeArea();
    const Rect pixels = canvas->PixelRect();
    // Anchors are fractions of the canvas: an area from x 100 with width 2200 on 2400 pixels gives
    // 100 / 2400 = 0.042 and 2300 / 2400 = 0.958.
    safeAreaTransform->anchorMin = glm::vec2(area.x / pixels.width, area.y / pixels.height);
    safeAreaTransform->anchorMax =
        glm::vec2((area.x + area.width) / pixels.width, (area.y + area.height) / pixels.height);
}

glm::vec2 UISafeArea::ScreenResolution() {
    return glm::vec2(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
}

void UISafeArea::ForgetScreen() {
    screenChangeVarsInitialized = false;
    lastOrientation = ScreenOrientation::LandscapeLeft;
    lastResolution = glm::vec2(0.0f);
    lastSafeArea = ScreenRect{};
}

void UISafeArea::OnDestroy() {
    Unregister();
}

UISafeArea::~UISafeArea() {
    Unregister();
}

void UISafeArea::Unregister() {
    // The list holds raw pointers, so this must run before the object is gone. Erasing twice, from
    // OnDestroy and the destructor, is harmless.
    std::erase(helpers, this);
}
