/*
 * The default behaviour of graphics: the RectTransform on the same object, looked up on each call,
 * gives the rectangle to fill and the area the pointer can hit.
 */
#include "platform/ui/Graphic.h"

#include "platform/render/Material.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

RectTransform* Graphic::GetRectTransform() const {
    return GetGameObject().GetComponent<RectTransform>();
}

// Without a RectTransform nothing is appended.
void Graphic::PopulateMesh(UiMesh& out) {
    if (const RectTransform* rect = GetRectTransform()) PopulateMesh(out, rect->GetRect());
}

bool Graphic::Raycast(const glm::vec2& screen) {
    RectTransform* rect = GetRectTransform();
    return rect && rect->ContainsScreenPoint(screen);
}

void Graphic::VisitFields(FieldVisitor& v) {
    v("color", color);
    v("raycastTarget", raycastTarget);
    v("material", material);
}
