/*
 * Builds tweens for UI components from a getter, a setter, an end value and a duration, with the
 * component set as the tween's target. Every function returns its tween, so the caller can chain
 * further settings onto it.
 */
#include "platform/ui/UiTweens.h"

#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"

// Each tween names its component as target: it ends quietly once the component is destroyed,
// so the raw pointers in the getters and setters are never used after that.

Tween UiTweens::Fade(Graphic& graphic, float alpha, float duration) {
    // The lambdas outlive this call, so they copy the pointer instead of referring to a local.
    Graphic* g = &graphic;
    return Tweens::Fade([g] { return g->GetColor(); }, [g](glm::vec4 c) { g->SetColor(c); }, alpha, duration)
        .SetTarget(graphic);
}

Tween UiTweens::Color(Graphic& graphic, const glm::vec4& to, float duration) {
    Graphic* g = &graphic;
    // Writes the whole colour, alpha included, so it competes with a Fade running on the same
    // graphic.
    return Tweens::To([g] { return g->GetColor(); }, [g](glm::vec4 c) { g->SetColor(c); }, to, duration)
        .SetTarget(graphic);
}

Tween UiTweens::FillAmount(Image& image, float to, float duration) {
    Image* i = &image;
    return Tweens::To([i] { return i->GetFillAmount(); }, [i](float v) { i->SetFillAmount(v); }, to, duration)
        .SetTarget(image);
}

Tween UiTweens::Value(Slider& slider, float to, float duration) {
    Slider* s = &slider;
    return Tweens::To([s] { return s->GetValue(); }, [s](float v) { s->SetValue(v); }, to, duration).SetTarget(slider);
}

Tween UiTweens::Fade(CanvasGroup& group, float alpha, float duration) {
    CanvasGroup* g = &group;
    // A group's alpha is a plain float, so the general To serves here instead of the colour Fade.
    return Tweens::To([g] { return g->GetAlpha(); }, [g](float a) { g->SetAlpha(a); }, alpha, duration)
        .SetTarget(group);
}

Tween UiTweens::AnchorPos(RectTransform& rect, const glm::vec2& to, float duration) {
    RectTransform* r = &rect;
    return Tweens::To([r] { return r->GetAnchoredPosition(); }, [r](glm::vec2 p) { r->SetAnchoredPosition(p); }, to,
                      duration)
        .SetTarget(rect);
}

Tween UiTweens::SizeDelta(RectTransform& rect, const glm::vec2& to, float duration) {
    RectTransform* r = &rect;
    // The size is a public field and is written directly, with no setter in between.
    return Tweens::To([r] { return r->sizeDelta; }, [r](glm::vec2 s) { r->sizeDelta = s; }, to, duration)
        .SetTarget(rect);
}
