#include "ui/UITransition.h"

#include "platform/scene/FieldVisitor.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTweens.h"

void UITransition::VisitFields(FieldVisitor& v) {
    v("headerText", headerText);
    v("middleText", middleText);
}

void UITransition::Awake() {
    // Everything the overlay shows now; what a designer left switched off stays out of the show.
    std::vector<Image*> images;
    GetGameObject().GetComponentsInChildren<Image>(images, false);
    uiImages.assign(images.begin(), images.end());
    std::vector<Text*> texts;
    GetGameObject().GetComponentsInChildren<Text>(texts, false);
    uiTexts.assign(texts.begin(), texts.end());
}

void UITransition::TransitionStart(Transform& canvas, float duration, Action callAfter,
                                   std::optional<std::string> setHeaderText, std::optional<std::string> setMiddleText) {
    // 1. Over the whole UI, where the template placed it.
    GetTransform().SetParent(&canvas, false);

    // 2. A tenth of the show to grow in, five tenths held.
    const float transDur = duration * GrowShare;
    const float transDelay = HoldGrowths * transDur;

    // 3. The two lines.
    headerText->SetText(setHeaderText.value_or(DEFAULT_HEADER_TEXT));
    middleText->SetText(setMiddleText.value_or(DEFAULT_MIDDLE_TEXT));

    // 4. The images grow in; the first one's end is the peak.
    const glm::vec3 peakScale(ImagePeakScaleX, ImagePeakScaleY, ImagePeakScaleZ);
    for (size_t i = 0; i < uiImages.size(); ++i) {
        Tween grow = Tweens::Scale(uiImages[i]->GetTransform(), peakScale, transDur).From(glm::vec3(0.0f));
        if (i == 0) grow.OnComplete([this, transDur, transDelay, callAfter] { Peak(transDur, transDelay, callAfter); });
    }

    // 5. The labels fade in.
    for (const Ref<Text>& label : uiTexts) {
        label->SetAlpha(0);
        UiTweens::Fade(*label, 1, transDur);
    }
}

void UITransition::Peak(float transDur, float transDelay, const Action& callAfter) {
    try {
        if (callAfter) callAfter();
    } catch (...) {
        // The overlay covers the whole screen: a failed action must not leave it there for ever.
        TransitionDone(transDur, transDelay, callAfter);
        throw;
    }
    TransitionDone(transDur, transDelay, callAfter);
}

void UITransition::TransitionDone(float transDur, float transDelay, const Action&) {
    if (isCalledOnce) return;
    for (const Ref<Image>& image : uiImages)
        Tweens::Scale(image->GetTransform(), 0.0f, transDur).SetDelay(transDelay);
    for (const Ref<Text>& label : uiTexts)
        UiTweens::Fade(*label, 0, transDur).SetDelay(transDelay);
    GetScene().Destroy(GetGameObject(), transDur + transDelay + DestroyAfterShrink);
    isCalledOnce = true;
}
