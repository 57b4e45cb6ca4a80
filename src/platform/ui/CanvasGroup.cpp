/*
 * Hands the group's three settings to the visitor under their names.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/scene/FieldVisitor.h"

void CanvasGroup::VisitFields(FieldVisitor& v) {
    v("alpha", alpha);
    v("interactable", interactable);
    v("blocksRaycasts", blocksRaycasts);
}
