#pragma once
// A value between a minimum and a maximum, shown by a fill rectangle that grows from one side
// (and a handle, when there is one). Values are clamped to the range (and rounded with
// `wholeNumbers`); a change runs onValueChanged with the new value. While interactable, the
// pointer drags the value; progress bars and countdowns set interactable false.
#include "platform/scene/Ref.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

class RectTransform;

class Slider : public Selectable {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    // Designer data.
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    bool wholeNumbers = false;

    Slider(); // no feedback tint by default: most sliders are bars the player only watches

    UiEvent<float> onValueChanged{this, "onValueChanged"};

    float GetValue() const { return value; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float GetMinValue() const { return minValue; }
    float GetMaxValue() const { return maxValue; }
    // Changing the range clamps the value into it (and tells the listeners when it moved).
    void SetMinValue(float v);
    void SetMaxValue(float v);
    // 0 … 1 across the range.
    float GetNormalizedValue() const;
    void SetNormalizedValue(float t);

    void OnPointerDown(const glm::vec2& screen) override;
    void OnDrag(const glm::vec2& screen) override;

    void VisitFields(FieldVisitor& v) override;
    void Validate() const override;

protected:
    void Awake() override;

private:
    float Clamped(float v) const;
    void Set(float v, bool notify);
    void UpdateVisuals();
    void ValueFromPointer(const glm::vec2& screen);

    float minValue = 0;
    float maxValue = 1;
    float value = 0;
};
