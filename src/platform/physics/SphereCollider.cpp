/*
 * Stores a sphere's radius in the object's local units and reports it in two forms: scaled in
 * GetBounds, unscaled in GetGeometry.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/core/GameError.h"
#include "platform/scene/FieldVisitor.h"
#include <algorithm>

void SphereCollider::SetRadius(float value) {
    radius = value;
    GeometryChanged();
}

Bounds SphereCollider::GetBounds() const {
    const glm::vec3 s = glm::abs(GetTransform().GetLossyScale());
    // Negative scale counts by its size: radius 0.5 under scale (1, -3, 2) gives 1.5 on each axis.
    return {GetTransform().TransformPoint(GetCenter()), glm::vec3(radius * std::max({s.x, s.y, s.z}))};
}

Collider::Geometry SphereCollider::GetGeometry() const {
    Geometry g;
    g.kind = Geometry::Kind::Sphere;
    g.center = GetCenter();
    g.radius = radius;
    return g;
}

void SphereCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    v("radius", radius);
}

void SphereCollider::Validate() const {
    ValidateSurface();
    // A radius of zero is accepted.
    if (radius < 0) throw InvalidDataError("SphereCollider: \"radius\" may not be negative");
}
