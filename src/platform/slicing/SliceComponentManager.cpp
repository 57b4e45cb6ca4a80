/*
 * Equips the two pieces of a cut in two passes: behaviours are copied first, then the given
 * colliders are cut into hulls. Each collider is turned into a mesh in the cut object's space,
 * sliced by the same plane as the visible mesh, and handed to the piece or pieces it reaches. The
 * object and the colliders are held as Refs and looked up again when a pass needs them, so one
 * that has gone by then is passed over.
 */
#include "platform/slicing/SliceComponentManager.h"

#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/scene/GameObject.h"
#include "platform/slicing/ComponentCopier.h"
#include "platform/slicing/MeshSlicer.h"
#include <algorithm>

namespace {

// Round shapes are cut as these coarse meshes: a hull needs few points to tumble right.
constexpr int HULL_SEGMENTS = 12;
constexpr int HULL_SPHERE_RINGS = 8;
constexpr int HULL_CAPSULE_RINGS = 4;

// The collider's shape as a closed mesh in the cut object's space (`toObject` from world space).
bool ShapeMesh(const Collider& collider, const glm::mat4& toObject, Mesh& out) {
    if (!collider.HasGeometry()) return false;
    const Collider::Geometry g = collider.GetGeometry();
    glm::vec3 offset = g.center;
    switch (g.kind) {
    case Collider::Geometry::Kind::Box: Primitives::Cube(out, g.halfExtents * 2.0f); break;
    case Collider::Geometry::Kind::Sphere: Primitives::Sphere(out, g.radius, HULL_SEGMENTS, HULL_SPHERE_RINGS); break;
    case Collider::Geometry::Kind::Capsule:
        // A height below the diameter is raised to it, so the round ends never overlap: radius 0.5
        // with height 0.6 gives 1.0.
        Primitives::Capsule(out, g.radius, std::max(g.height, 2 * g.radius), HULL_SEGMENTS, HULL_CAPSULE_RINGS);
        // The primitive stands along y; turn it onto the capsule's own axis.
        for (glm::vec3& p : out.positions) {
            // Both turns are rotations, not mirrorings, so triangles keep their winding: the top
            // point (0, 1, 0) goes to (1, 0, 0) here and to (0, 0, 1) below.
            if (g.direction == 0) p = {p.y, -p.x, p.z};
            if (g.direction == 2) p = {p.x, -p.z, p.y};
        }
        break;
    case Collider::Geometry::Kind::ConvexHull: {
        const auto* meshCollider = dynamic_cast<const MeshCollider*>(&collider);
        if (!meshCollider || !meshCollider->GetMesh()) return false;
        // Copied, because the loop below moves the points in place and the collider's own mesh
        // must stay as it is.
        out.positions = meshCollider->GetMesh()->positions;
        out.indices = meshCollider->GetMesh()->indices;
        offset = glm::vec3(0.0f); // the mesh's vertices are where the hull is
        break;
    }
    }
    // The collider may sit on a child, so its points go through world space into the cut object's,
    // where the plane is given.
    const glm::mat4 toCutSpace = toObject * collider.GetTransform().LocalToWorld();
    for (glm::vec3& p : out.positions)
        p = glm::vec3(toCutSpace * glm::vec4(p + offset, 1.0f));
    // Only the corners matter to a hull.
    out.normals.clear();
    out.uvs.clear();
    out.colors.clear();
    return !out.indices.empty();
}

void KeepSurface(MeshCollider& hull, const Collider& source) {
    hull.SetTrigger(source.IsTrigger());
    hull.SetFriction(source.GetFriction());
}

} // namespace

SliceComponentManager::SliceComponentManager(GameObject& object, const std::vector<Collider*>& colliders)
    : object(object) {
    for (Collider* c : colliders)
        if (c) this->colliders.emplace_back(c);
}

void SliceComponentManager::BuildComponents(const Plane& localPlane, GameObject& negative, GameObject& positive) {
    CopyBehaviours(negative, positive);
    CutColliders(localPlane, negative, positive);
}

// The casts match derived classes too. Colliders are left to CutColliders and the renderer to the
// code that makes the piece; copying them here as well would double them.
bool SliceComponentManager::IsSkipped(const Component& component) const {
    return dynamic_cast<const Collider*>(&component) || dynamic_cast<const MeshRenderer*>(&component);
}

void SliceComponentManager::CopyBehaviours(GameObject& negative, GameObject& positive) {
    GameObject* source = object.TryGet();
    if (!source) return;
    struct Copied {
        FieldSnapshot fields;
        Component* negative;
        Component* positive;
    };
    std::vector<Copied> copies;
    for (const auto& c : source->Components()) {
        if (!c->IsAlive() || IsSkipped(*c) || !ComponentCopier::CanCopy(*c)) continue;
        // One snapshot feeds both copies and is moved into the list only afterwards, to serve the
        // reference pass.
        FieldSnapshot fields(*c);
        Component* n = ComponentCopier::Copy(*c, negative, fields);
        Component* p = ComponentCopier::Copy(*c, positive, fields);
        copies.push_back({std::move(fields), n, p});
    }
    // References last: they may point at copies made after them.
    for (const Copied& c : copies) {
        c.fields.ApplyReferences(*c.negative, source, &negative);
        c.fields.ApplyReferences(*c.positive, source, &positive);
    }
}

void SliceComponentManager::CutColliders(const Plane& localPlane, GameObject& negative, GameObject& positive) {
    GameObject* source = object.TryGet();
    if (!source) return;
    const glm::mat4 toObject = source->GetTransform().WorldToLocal();
    for (const Ref<Collider>& ref : colliders) {
        const Collider* collider = ref.TryGet();
        if (!collider) continue;
        auto shape = std::make_shared<Mesh>();
        if (!ShapeMesh(*collider, toObject, *shape)) continue;
        auto below = std::make_shared<Mesh>();
        auto above = std::make_shared<Mesh>();
        if (MeshSlicer::Slice(*shape, localPlane, *below, *above)) {
            KeepSurface(AddHullCollider(negative, below), *collider);
            KeepSurface(AddHullCollider(positive, above), *collider);
            continue;
        }
        // Wholly on one side: the piece on that side takes the whole shape.
        shape->RecalculateBounds();
        // The centre decides: for the plane x = 0 facing +x, a box from 0.2 to 1.2 has its centre
        // at 0.7 and goes to the positive piece, as would a distance of exactly 0.
        const bool onNegativeSide = localPlane.GetDistanceToPoint(shape->bounds.center) < 0;
        KeepSurface(AddHullCollider(onNegativeSide ? negative : positive, shape), *collider);
    }
}

// The mesh is shared, not copied: a piece's hull and renderer may hold the same one, so a later
// change to it reaches both.
MeshCollider& SliceComponentManager::AddHullCollider(GameObject& piece, std::shared_ptr<Mesh> mesh) {
    auto& hull = ComponentCopier::Add<MeshCollider>(piece, "MeshCollider");
    hull.SetMesh(std::move(mesh));
    return hull;
}
