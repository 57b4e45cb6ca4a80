/*
 * Takes a cut from request to report: Cut gets its input from PrepareData, CarryOut slices the
 * mesh in the object's own space and builds the pieces, and the result goes to OnSliceFinished and
 * the callback before a split original is destroyed. CarryOut leaves the scene untouched until the
 * slice has succeeded, so a miss needs no undoing. The sliceInProgress flag refuses requests made
 * from within any of these steps.
 */
#include "platform/slicing/SliceableObject.h"

#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/Scene.h"
#include "platform/slicing/ComponentCopier.h"
#include "platform/slicing/MeshSlicer.h"
#include <vector>

namespace {

// Triggers do not count, so a piece that got nothing but triggers still receives a hull to collide
// with.
bool HasSolidCollider(const GameObject& piece) {
    std::vector<Collider*> colliders;
    piece.GetComponents(colliders);
    for (const Collider* c : colliders)
        if (!c->IsTrigger()) return true;
    return false;
}

} // namespace

void SliceableObject::VisitFields(FieldVisitor& v) {
    v("capColor", capColor);
}

SliceData SliceableObject::PrepareData(const Plane& plane) {
    // With no colliders handed over, CutColliders adds nothing and the hulls come from the
    // fallback in CarryOut.
    return SliceData{plane, std::make_shared<SliceComponentManager>(GetGameObject(), std::vector<Collider*>{})};
}

bool SliceableObject::Cut(const Plane& plane, SliceCallback callBack) {
    if (sliceInProgress) return false;
    // The marker stays up until the cut has been reported, however the report ends.
    struct InProgress {
        bool& flag;
        explicit InProgress(bool& f) : flag(f) { flag = true; }
        ~InProgress() { flag = false; }
    } inProgress(sliceInProgress);

    const SliceResult result = CarryOut(PrepareData(plane));
    // The original stays until the pieces' owner and the caller have seen them.
    Ref<GameObject> original(GetGameObject());
    try {
        OnSliceFinished(result);
        if (callBack) callBack(result);
    } catch (...) {
        // The pieces already exist, so the original must go even when a report throws, or it would
        // stand among its own halves.
        if (result.isSplit && original) GetScene().Destroy(*original);
        throw;
    }
    if (result.isSplit && original) GetScene().Destroy(*original);
    // True means the request was accepted, not that the object was split; only the result tells
    // that.
    return true;
}

SliceResult SliceableObject::CarryOut(const SliceData& data) {
    SliceResult result;
    const MeshRenderer* renderer = GetGameObject().GetComponent<MeshRenderer>();
    if (!renderer || !renderer->mesh) return result;

    // 1. The mesh, in its own space.
    const Transform& transform = GetTransform();
    // For an object at y = 2 with scale 2, the world plane y = 2.5 has distance -2.5; locally that
    // is (2 - 2.5) / 2 = -0.25, the plane y = 0.25.
    const Plane localPlane = data.plane.ToLocal(transform.LocalToWorld());
    auto below = std::make_shared<Mesh>();
    auto above = std::make_shared<Mesh>();
    const glm::vec4* inside = capColor.a > 0 ? &capColor : nullptr;
    if (!MeshSlicer::Slice(*renderer->mesh, localPlane, *below, *above, inside)) return result;

    // 2. The pieces, woken together once whole, as a template's objects are.
    Scene& scene = GetScene();
    scene.BeginBuild();
    GameObject* negative = nullptr;
    GameObject* positive = nullptr;
    try {
        negative = &MakePiece(below, "negative");
        positive = &MakePiece(above, "positive");
        if (data.componentManager) data.componentManager->BuildComponents(localPlane, *negative, *positive);
        for (GameObject* piece : {negative, positive})
            if (!HasSolidCollider(*piece))
                SliceComponentManager::AddHullCollider(*piece, piece->GetComponent<MeshRenderer>()->mesh);
    } catch (...) {
        // A pointer is still null when its MakePiece threw. Destroying comes before EndBuild, so
        // that half-built pieces are not woken.
        if (negative) scene.Destroy(*negative);
        if (positive) scene.Destroy(*positive);
        scene.EndBuild();
        throw;
    }
    scene.EndBuild();
    result.isSplit = true;
    result.negative = Ref<GameObject>(negative);
    result.positive = Ref<GameObject>(positive);
    return result;
}

// Relies on CarryOut having checked that the source has a renderer with a mesh.
GameObject& SliceableObject::MakePiece(const std::shared_ptr<Mesh>& mesh, const char* side) {
    const GameObject& source = GetGameObject();
    const Transform& from = source.GetTransform();
    GameObject& piece = GetScene().CreateObject(source.name, from.GetParent());
    piece.tag = source.tag;
    piece.layer = source.layer;
    Transform& to = piece.GetTransform();
    // Local values under the same parent reproduce the pose, so the mesh, cut in the object's own
    // space, fits without moving a vertex.
    to.SetLocalPosition(from.GetLocalPosition());
    to.SetLocalRotation(from.GetLocalRotation());
    to.SetLocalScale(from.GetLocalScale());

    const MeshRenderer& original = *source.GetComponent<MeshRenderer>();
    mesh->name = original.mesh->name + " (" + side + ")";
    auto& renderer = ComponentCopier::Add<MeshRenderer>(piece, "MeshRenderer");
    renderer.mesh = mesh;
    renderer.sharedMaterials = original.sharedMaterials;
    renderer.castShadows = original.castShadows;
    renderer.receiveShadows = original.receiveShadows;
    renderer.sortingOrder = original.sortingOrder;
    return piece;
}
