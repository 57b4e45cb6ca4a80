#pragma once
// The tap hint: a label that pulses and a finger that taps again and again, with a flash where
// it touches. GUIManager::InitTapTap creates it; it plays until KillTapTap destroys it.
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

class Image;
class Text;

class TapTapController : public Behaviour {
public:
    // Designer data.
    Ref<Text> text;
    Ref<Image> fingerImg;
    Ref<Image> fingerFxImg; // the flash under the fingertip

    void VisitFields(FieldVisitor& v) override;

protected:
    void Start() override;

private:
    // Tuning values of the hint.
    static constexpr float AppearDuration = 0.15f;
    static constexpr float TextPulseScale = 1.25f;
    static constexpr float TextPulseDuration = 0.75f;
    // One tap lasts 0.5 s: down, flash, hold, then up while the flash fades.
    static constexpr float FingerDownDuration = 0.1f;
    static constexpr float FlashInDuration = 0.1f;
    static constexpr float FlashHoldDuration = 0.05f;
    static constexpr float FingerUpDuration = 0.1f;
    static constexpr float FlashOutDuration = 0.25f;
    static constexpr float FingerUpAngle = -45.0f;
};
