#pragma once
// The full-screen overlay between levels ("LEVEL COMPLETED", "Traveling to Next Island..."):
// its images grow in and its labels fade in, the caller's action runs at the peak, and after a
// hold everything shrinks and fades away and the overlay destroys itself.
//
// With the 4 s that GUIManager gives it: 0.4 s in, the action, 2 s held, 0.4 s out, gone
// 2.5 s after the action. An overlay without any image never reaches its peak.
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Image;
class Text;
class Transform;

class UITransition : public Behaviour {
public:
    using Action = std::function<void()>;

    static constexpr const char* DEFAULT_HEADER_TEXT = "LEVEL COMPLETED";
    static constexpr const char* DEFAULT_MIDDLE_TEXT = "Traveling to Next Island...";

    // Designer data.
    Ref<Text> headerText; // the large line
    Ref<Text> middleText; // the smaller line

    // Run-time state: what the overlay shows, gathered when it wakes up.
    std::vector<Ref<Image>> uiImages;
    std::vector<Ref<Text>> uiTexts;
    bool isCalledOnce = false; // the closing has started

    // Puts the overlay under `canvas` and plays it over `duration` seconds; `callAfter` runs at
    // the peak. Texts left out read "LEVEL COMPLETED" and "Traveling to Next Island...".
    void TransitionStart(Transform& canvas, float duration, Action callAfter,
                         std::optional<std::string> setHeaderText = std::nullopt,
                         std::optional<std::string> setMiddleText = std::nullopt);

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;

private:
    // Tuning values of the show: its parts in tenths of the duration, the images' full size.
    static constexpr float GrowShare = 0.1f;
    static constexpr float HoldGrowths = 5.0f;
    static constexpr float DestroyAfterShrink = 0.1f;
    static constexpr float ImagePeakScaleX = 2.0f;
    static constexpr float ImagePeakScaleY = 1.2f;
    static constexpr float ImagePeakScaleZ = 2.0f;

    // The action at the peak, then the closing; a second peak does nothing.
    void Peak(float transDur, float transDelay, const Action& callAfter);
    void TransitionDone(float transDur, float transDelay, const Action& callAfter);
};
