#pragma once
// Tweens of UI elements, made like every other tween (Tweens.h) and keyed on the component
// they animate, so Tweens::Kill(label) or Tweens::Complete(image) finds them:
//
//   UiTweens::Fade(shine, 1.0f, 0.25f).OnComplete([this] { ... });
//   UiTweens::Value(countdown, 0.0f, 10.0f).SetEase(Ease::Linear);
//   Tweens::Scale(button.GetTransform(), 0.85f, 0.35f);   // scale, moves and turns: the transform
//
// Moves and scales of UI elements are ordinary transform tweens (world positions are screen
// pixels); AnchorPos moves in the element's anchored space instead.
#include "platform/tween/Tween.h"
#include <glm/glm.hpp>

class CanvasGroup;
class Graphic;
class Image;
class RectTransform;
class Slider;

class UiTweens {
public:
    UiTweens() = delete;

    // The alpha of an image's or label's colour (red, green and blue left as they are).
    static Tween Fade(Graphic& graphic, float alpha, float duration);
    static Tween Color(Graphic& graphic, const glm::vec4& to, float duration);
    static Tween FillAmount(Image& image, float to, float duration);
    static Tween Value(Slider& slider, float to, float duration);
    static Tween Fade(CanvasGroup& group, float alpha, float duration);
    static Tween AnchorPos(RectTransform& rect, const glm::vec2& to, float duration);
    static Tween SizeDelta(RectTransform& rect, const glm::vec2& to, float duration);
};
