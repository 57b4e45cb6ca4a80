/*
 * Sends pointer clicks and direct calls through Press, the one place that checks the button is
 * interactable before running its event.
 */
#include "platform/ui/Button.h"

#include "platform/scene/FieldVisitor.h"

void Button::Press() {
    if (IsInteractable()) onClick.Invoke();
}

void Button::OnPointerClick(const glm::vec2&) {
    Press();
}

void Button::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    v("onClick", onClick.call);
}

void Button::Validate() const {
    onClick.call.Check("onClick");
}
