#pragma once
// The standard component manager of a cut: it gives both pieces the cut object's components.
// Every behaviour the template loader knows by name is copied with its designer fields (a
// reference to the cut object becomes one to the piece). Colliders are never copied whole:
// each collider handed over is cut by the plane like the mesh, and becomes a convex hull
// collider on the piece (or the pieces) it reaches, trigger and friction kept; other
// colliders stay behind with the cut object. The cut mesh's renderer is the kit's own work.
#include "platform/scene/Ref.h"
#include "platform/slicing/Plane.h"
#include <memory>
#include <vector>

class Collider;
class Component;
class GameObject;
class Mesh;
class MeshCollider;

class SliceComponentManager {
public:
    // `colliders` may sit on the object or below it.
    SliceComponentManager(GameObject& object, const std::vector<Collider*>& colliders);
    virtual ~SliceComponentManager() = default;

    // `localPlane` is in the cut object's own space, which is also each piece's.
    virtual void BuildComponents(const Plane& localPlane, GameObject& negative, GameObject& positive);

    // A convex hull collider around the mesh's vertices, added to a piece.
    static MeshCollider& AddHullCollider(GameObject& piece, std::shared_ptr<Mesh> mesh);

protected:
    // Whether the component is left to the kit or to the collider cut instead of being copied.
    virtual bool IsSkipped(const Component& component) const;
    void CopyBehaviours(GameObject& negative, GameObject& positive);
    void CutColliders(const Plane& localPlane, GameObject& negative, GameObject& positive);

    Ref<GameObject> object;
    std::vector<Ref<Collider>> colliders;
};
