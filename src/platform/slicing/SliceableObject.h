#pragma once
// The mesh slicing kit, as a game programmer meets it: the base of objects that can be cut in
// two by a plane.
//
//   class Crate : public SliceableObject {
//       SliceData PrepareData(const Plane& plane) override;          // what is cut, and how
//       void OnSliceFinished(const SliceResult& result) override;   // what the pieces do
//   };
//   crate.Cut(Plane(normal, point));
//
// A cut takes the object's MeshRenderer mesh, cuts it by the plane (MeshSlicer) and builds two
// pieces as complete objects beside the original: same parent, pose, name, tag and layer, the
// cut mesh with a cap where it was cut, the renderer's materials, and the components that the
// slicing input's component manager gives them (copies of the object's behaviours, its colliders
// cut into convex hulls). A piece left without a solid collider gets a hull of its own mesh.
// The original, with any children it has, is destroyed once the cut has been reported. A plane that misses the mesh, or
// one with no normal, reports "not split" and leaves the object as it is.
//
// Cut ids for sliceable objects that take requests with an id come from SliceIds. Backend
// types (Bullet, GL) stay out of this module's headers.
#include "platform/scene/Behaviour.h"
#include "platform/slicing/Plane.h"
#include "platform/slicing/SliceData.h"
#include "platform/slicing/SliceResult.h"

class SliceableObject : public Behaviour {
public:
    // Designer data: the colour of the inside, on the cut faces of a vertex-coloured mesh. With
    // alpha 0 (the default) a cut face takes the colours of the surface where it was cut.
    glm::vec4 capColor{0.0f};

    void VisitFields(FieldVisitor& v) override;

    // True from the moment a cut is accepted until it has been reported.
    bool IsSliceInProgress() const { return sliceInProgress; }

    // Cuts the object by a plane in world space: PrepareData, the cut, then OnSliceFinished and
    // `callBack` (which may be empty), in that order. A request made while a cut is in progress
    // is refused: nothing happens and false is returned.
    bool Cut(const Plane& plane, SliceCallback callBack = {});

protected:
    // The slicing input: by default the plane, and a component manager that copies the
    // object's behaviours and cuts none of its colliders.
    virtual SliceData PrepareData(const Plane& plane);
    // Called when a cut has been carried out or has failed, before the original is destroyed.
    virtual void OnSliceFinished(const SliceResult&) {}

private:
    SliceResult CarryOut(const SliceData& data);
    GameObject& MakePiece(const std::shared_ptr<Mesh>& mesh, const char* side);

    bool sliceInProgress = false;
};
