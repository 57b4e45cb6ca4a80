/*
 * The public setters and the pointer all end in Set, which clamps the value, moves the fill and
 * handle through their anchors, and tells the listeners when the value really changed. A pointer
 * position becomes a fraction of the track in ValueFromPointer and then a value in
 * SetNormalizedValue. Awake clamps the loaded value without telling anyone.
 */
#include "platform/ui/Slider.h"

#include "platform/core/GameError.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEnumField.h"
#include <algorithm>
#include <cmath>

namespace {
constexpr const char* DIRECTIONS[] = {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"};
}

Slider::Slider() {
    transition = Transition::None;
}

float Slider::Clamped(float v) const {
    // NaN would pass through std::clamp and, never being equal to itself, count as a change in
    // every Set.
    if (std::isnan(v)) v = minValue;
    // std::clamp needs ordered bounds, and the range can be inverted for a moment while
    // SetMinValue and SetMaxValue are called in turn.
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    return wholeNumbers ? std::round(v) : v;
}

void Slider::Set(float v, bool notify) {
    const float next = Clamped(v);
    if (next == value) {
        // The range may have moved under an unchanged value: 5 in 0 to 10 fills half, in 0 to 20 a
        // quarter.
        UpdateVisuals();
        return;
    }
    value = next;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value);
}

void Slider::SetValue(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Slider::SetMinValue(float v) {
    minValue = v;
    Set(value, true);
}

void Slider::SetMaxValue(float v) {
    maxValue = v;
    Set(value, true);
}

float Slider::GetNormalizedValue() const {
    // An empty range would divide by zero; it shows as an empty bar.
    if (maxValue == minValue) return 0;
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) {
    SetValue(minValue + (maxValue - minValue) * t);
}

void Slider::UpdateVisuals() {
    const float t = GetNormalizedValue();
    const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
    if (RectTransform* fill = fillRect.TryGet()) {
        glm::vec2 lo(0.0f), hi(1.0f);
        // At t = 0.25 a reversed fill spans the anchors 0.75 to 1, a forward one 0 to 0.25.
        if (reverse)
            lo[axis] = 1.0f - t;
        else
            hi[axis] = t;
        fill->anchorMin = lo;
        fill->anchorMax = hi;
    }
    if (RectTransform* handle = handleRect.TryGet()) {
        glm::vec2 lo(0.0f), hi(1.0f);
        lo[axis] = hi[axis] = reverse ? 1.0f - t : t;
        handle->anchorMin = lo;
        handle->anchorMax = hi;
    }
}

void Slider::ValueFromPointer(const glm::vec2& screen) {
    // The track is the fill's parent (the "fill area"), else the slider itself.
    RectTransform* track = nullptr;
    // The fill's own rectangle cannot serve as the track, since its anchors follow the value.
    if (RectTransform* fill = fillRect.TryGet()) track = fill->ParentRect();
    if (!track) track = GetGameObject().GetComponent<RectTransform>();
    glm::vec2 local;
    if (!track || !track->ScreenPointToLocal(screen, local)) return;
    const Rect r = track->GetRect();
    const int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
    const float length = axis == 0 ? r.width : r.height;
    if (length <= 0) return;
    // Measured from the rectangle's low edge: with r.x = -100, a width of 200 and local.x = 50, t
    // is 0.75, or 0.25 once reversed.
    float t = ((axis == 0 ? local.x - r.x : local.y - r.y)) / length;
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1.0f - t;
    SetNormalizedValue(std::clamp(t, 0.0f, 1.0f));
}

void Slider::OnPointerDown(const glm::vec2& screen) {
    Selectable::OnPointerDown(screen);
    if (IsInteractable()) ValueFromPointer(screen);
}

void Slider::OnDrag(const glm::vec2& screen) {
    // Asked on every move, since the slider can be switched off in the middle of a drag.
    if (IsInteractable()) ValueFromPointer(screen);
}

void Slider::Awake() {
    Selectable::Awake();
    value = Clamped(value);
    UpdateVisuals();
}

void Slider::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    v("fillRect", fillRect);
    v("handleRect", handleRect);
    EnumField(v, "direction", direction, DIRECTIONS);
    v("minValue", minValue);
    v("maxValue", maxValue);
    v("wholeNumbers", wholeNumbers);
    v("value", value);
    v("onValueChanged", onValueChanged.call);
}

void Slider::Validate() const {
    if (minValue > maxValue) throw InvalidDataError("minValue is above maxValue");
    onValueChanged.call.Check("onValueChanged");
}
