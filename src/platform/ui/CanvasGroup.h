#pragma once
// Fades and switches a whole part of the UI at once: its alpha multiplies every graphic below
// it, `interactable` false makes every control below it refuse the pointer, and
// `blocksRaycasts` false lets the pointer pass through everything below it.
#include "platform/scene/Component.h"

class CanvasGroup : public Component {
public:
    // Designer data.
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;

    float GetAlpha() const { return alpha; }
    void SetAlpha(float value) { alpha = value; }

    void VisitFields(FieldVisitor& v) override;
};
