/*
 * Plays the looping tap hint from tweens that Start sets up once and nothing here updates
 * afterwards; the label's pulse and the finger's sequence run independently.
 */
#include "ui/TapTapController.h"

#include "platform/scene/FieldVisitor.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTweens.h"

void TapTapController::VisitFields(FieldVisitor& v) {
    v("text", text);
    v("fingerImg", fingerImg);
    v("fingerFxImg", fingerFxImg);
}

void TapTapController::Start() {
    // 1. The hint pops up.
    Tweens::Scale(GetTransform(), 1.0f, AppearDuration).From(glm::vec3(0.0f));

    // 2. No flash before the first tap.
    fingerFxImg->SetAlpha(0);

    // 3. The label breathes.
    Tweens::Scale(text->GetTransform(), TextPulseScale, TextPulseDuration)
        .From(glm::vec3(1.0f))
        .SetLoops(-1, LoopType::Yoyo);

    // 4. The finger taps for ever.
    Transform& finger = fingerImg->GetTransform();
    Image& flash = *fingerFxImg;
    Sequence tap = Tweens::NewSequence();
    tap.Append(Tweens::Rotate(finger, glm::vec3(0.0f), FingerDownDuration));
    tap.Append(UiTweens::Fade(flash, 1, FlashInDuration));
    // Fades to the value the flash already has, which makes this step a pure hold.
    tap.Append(UiTweens::Fade(flash, 1, FlashHoldDuration));
    tap.Append(Tweens::Rotate(finger, glm::vec3(0, 0, FingerUpAngle), FingerUpDuration));
    // Joined, so the fade starts together with the finger's rise and outlasts it: 0.1 + 0.1 + 0.05
    // + 0.25 gives 0.5 s a round.
    tap.Join(UiTweens::Fade(flash, 0, FlashOutDuration));
    tap.SetLoops(-1, LoopType::Restart);
}
