/*
 * Keeps a press amount between 0 and 1 and derives both kinds of feedback from it: the tint
 * written to the target graphic and the scale that VisualScale returns. The pointer callbacks just
 * set a flag; LateUpdate moves the amount toward it and writes the tint anew, so a change of
 * `interactable` or of a group above shows without a notification.
 */
#include "platform/ui/Selectable.h"

#include "platform/scene/FieldVisitor.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiEnumField.h"
#include <algorithm>

namespace {
// In the order of Transition, because EnumField converts by index.
constexpr const char* TRANSITIONS[] = {"None", "ColorTint", "Scale", "ColorTintAndScale"};
}

bool Selectable::IsInteractable() const {
    if (!interactable || !IsActiveAndEnabled()) return false;
    // Starts at the control's own object, so a group there counts too.
    for (const Transform* t = &GetTransform(); t; t = t->GetParent())
        if (const CanvasGroup* g = t->GetGameObject().GetComponent<CanvasGroup>(); g && !g->interactable) return false;
    return true;
}

float Selectable::VisualScale() const {
    if (transition != Transition::Scale && transition != Transition::ColorTintAndScale) return 1.0f;
    // A pressedScale of 0.94 at a press amount of 0.5 gives 0.97.
    return 1.0f + (pressedScale - 1.0f) * pressAmount;
}

void Selectable::OnPointerDown(const glm::vec2&) {
    pressed = true;
}
void Selectable::OnPointerUp(const glm::vec2&) {
    pressed = false;
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = Ref<Graphic>(GetGameObject().GetComponent<Graphic>());
    ApplyFeedback(IsInteractable());
}

void Selectable::LateUpdate() {
    const bool on = IsInteractable();
    // A frame of 0.016 s with a fade of 0.08 s moves the amount by 0.2; a duration of zero jumps
    // there at once.
    const float step = fadeDuration > 0 ? GetScene().Clock().frameDeltaTime / fadeDuration : 1.0f;
    const float goal = pressed && on ? 1.0f : 0.0f;
    pressAmount = pressAmount < goal ? std::min(goal, pressAmount + step) : std::max(goal, pressAmount - step);
    ApplyFeedback(on);
}

void Selectable::OnDisable() {
    pressed = false;
    pressAmount = 0;
    ApplyFeedback(false);
}

void Selectable::ApplyFeedback(bool interactableNow) {
    Graphic* g = targetGraphic.TryGet();
    if (!g) return;
    if (transition != Transition::ColorTint && transition != Transition::ColorTintAndScale) {
        g->stateTint = glm::vec4(1.0f);
        return;
    }
    if (!interactableNow)
        g->stateTint = disabledColor;
    else
        g->stateTint = normalColor + (pressedColor - normalColor) * pressAmount;
}

void Selectable::VisitFields(FieldVisitor& v) {
    v("interactable", interactable);
    v("targetGraphic", targetGraphic);
    EnumField(v, "transition", transition, TRANSITIONS);
    v("normalColor", normalColor);
    v("pressedColor", pressedColor);
    v("disabledColor", disabledColor);
    v("pressedScale", pressedScale);
    v("fadeDuration", fadeDuration);
}
