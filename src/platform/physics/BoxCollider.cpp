/*
 * Describes a box by its full local size and halves it wherever the bounds or the physics geometry
 * need half extents; a size change at run time is passed on through GeometryChanged.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/core/GameError.h"
#include "platform/scene/FieldVisitor.h"

void BoxCollider::SetSize(const glm::vec3& value) {
    size = value;
    GeometryChanged();
}

Bounds BoxCollider::GetBounds() const {
    return Bounds{GetCenter(), size * 0.5f}.Transformed(GetTransform().LocalToWorld());
}

Collider::Geometry BoxCollider::GetGeometry() const {
    Geometry g;
    g.kind = Geometry::Kind::Box;
    g.center = GetCenter();
    g.halfExtents = size * 0.5f;
    return g;
}

void BoxCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    v("size", size);
}

void BoxCollider::Validate() const {
    ValidateSurface();
    // Zero passes, so a box may be flat along an axis.
    if (size.x < 0 || size.y < 0 || size.z < 0) throw InvalidDataError("BoxCollider: \"size\" may not be negative");
}
