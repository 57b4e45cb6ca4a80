#include "platform/ui/Button.h"

#include "platform/core/GameError.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/ui/UiMethodRegistry.h"

void Button::Press() {
    if (IsInteractable()) onClick.Invoke();
}

void Button::OnPointerClick(const glm::vec2&) { Press(); }

void Button::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    v("onClick", onClick.calls);
}

void Button::Validate() const {
    for (const UiCall& call : onClick.calls)
        if (!UiMethodRegistry::Instance().Has(call.component, call.method))
            throw InvalidDataError("onClick calls " + call.component + "." + call.method + ", which no module has registered");
}
