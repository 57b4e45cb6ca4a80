/*
 * Lists the shadow's designer fields for the visitor under their names.
 */
#include "platform/ui/Shadow.h"

#include "platform/scene/FieldVisitor.h"

void Shadow::VisitFields(FieldVisitor& v) {
    v("effectColor", effectColor);
    v("effectDistance", effectDistance);
    v("useGraphicAlpha", useGraphicAlpha);
}
