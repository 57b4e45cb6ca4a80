#include "platform/physics/MeshCollider.h"

#include "platform/scene/FieldVisitor.h"

void MeshCollider::SetMesh(std::shared_ptr<Mesh> value) {
    mesh = std::move(value);
    ReadPoints();
    GeometryChanged();
}

void MeshCollider::Awake() {
    // A mesh named by the template arrives before the collider wakes.
    if (mesh && points.empty()) ReadPoints();
}

void MeshCollider::ReadPoints() {
    points.clear();
    middle = glm::vec3(0.0f);
    if (!mesh || mesh->positions.empty()) return;
    Bounds box{mesh->positions.front(), glm::vec3(0.0f)};
    for (const glm::vec3& p : mesh->positions)
        box.Encapsulate(p);
    middle = box.center;
    points.reserve(mesh->positions.size());
    for (const glm::vec3& p : mesh->positions)
        points.push_back(p - middle);
}

Bounds MeshCollider::GetBounds() const {
    const Transform& t = GetTransform();
    if (points.empty()) return {t.GetPosition(), glm::vec3(0.0f)};
    Bounds b{t.TransformPoint(middle + points.front()), glm::vec3(0.0f)};
    for (const glm::vec3& p : points)
        b.Encapsulate(t.TransformPoint(middle + p));
    return b;
}

Collider::Geometry MeshCollider::GetGeometry() const {
    Geometry g;
    g.kind = Geometry::Kind::ConvexHull;
    g.center = middle;
    g.points = &points;
    return g;
}

void MeshCollider::VisitFields(FieldVisitor& v) {
    // The hull wraps the mesh where it is: a mesh collider has no centre of its own.
    VisitSurfaceFields(v);
    v("mesh", mesh);
}

void MeshCollider::Validate() const {
    ValidateSurface();
}
