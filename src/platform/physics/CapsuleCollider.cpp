/*
 * Describes a capsule by radius, end-to-end height and axis index, hands these unscaled to the
 * physics geometry, and works out world bounds from the scaled segment and its round ends.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/core/GameError.h"
#include "platform/scene/FieldVisitor.h"
#include <algorithm>

void CapsuleCollider::SetRadius(float value) {
    radius = value;
    GeometryChanged();
}

void CapsuleCollider::SetHeight(float value) {
    height = value;
    GeometryChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    // The axis is used as a vector index in GetBounds, so a bad value must be refused before it is
    // stored.
    if (axis < 0 || axis > 2)
        throw ArgumentOutOfRangeError("a capsule's direction is 0, 1 or 2, not " + std::to_string(axis));
    direction = axis;
    GeometryChanged();
}

Bounds CapsuleCollider::GetBounds() const {
    const Transform& t = GetTransform();
    const glm::vec3 s = glm::abs(t.GetLossyScale());
    // The radius follows the larger scale of the two axes across the capsule; direction 1 looks at
    // axes 2 and 0.
    const float r = radius * std::max(s[(direction + 1) % 3], s[(direction + 2) % 3]);
    // With unit scale, radius 0.5 and height 2 leave 1 - 0.5 = 0.5; height 0.6 would give -0.2, so
    // it clamps to 0 and a sphere remains.
    const float halfSegment = std::max(0.0f, height * s[direction] * 0.5f - r);
    glm::vec3 axis(0.0f);
    axis[direction] = 1;
    const glm::vec3 mid = t.TransformPoint(GetCenter());
    const glm::vec3 along = t.GetRotation() * axis * halfSegment;
    Bounds b{mid + along, glm::vec3(r)};
    b.Encapsulate(mid - along - glm::vec3(r));
    b.Encapsulate(mid - along + glm::vec3(r));
    b.Encapsulate(mid + along - glm::vec3(r));
    return b;
}

Collider::Geometry CapsuleCollider::GetGeometry() const {
    Geometry g;
    g.kind = Geometry::Kind::Capsule;
    g.center = GetCenter();
    g.radius = radius;
    g.height = height;
    g.direction = direction;
    return g;
}

void CapsuleCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    v("radius", radius);
    v("height", height);
    v("direction", direction);
}

void CapsuleCollider::Validate() const {
    ValidateSurface();
    if (radius < 0 || height < 0)
        throw InvalidDataError("CapsuleCollider: \"radius\" and \"height\" may not be negative");
    if (direction < 0 || direction > 2)
        throw InvalidDataError("CapsuleCollider: \"direction\" must be 0 (x), 1 (y) or 2 (z)");
}
