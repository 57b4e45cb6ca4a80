#pragma once
// A level object that blades can cut in two. The halves fly apart along the blade's right
// axis, tumble under gravity, shrink away after a few seconds and are destroyed; halves can be
// cut again, down to `maxSliceCount` generations.
//
// Each cut request carries an id, and an object carries out each id once; it also takes at
// most one cut every `delayBetweenSlices` (counted from its start, too), and none while the
// kit is still cutting it. A cut that did not split the object lets the next request through
// all of that.
#include "platform/slicing/SliceableObject.h"
#include "platform/slicing/SliceableWithId.h"
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

class Slicer;

class Sliceable : public SliceableObject, public SliceableWithId {
public:
    // Run-time state (none of it comes from the templates).
    float delayBetweenSlices = 0.5f;
    int maxSliceCount = 3;
    int sliceId = 0;                       // the last accepted request
    float lastSliceTime = 0;               // game time of the last accepted cut, or of the start
    glm::quat sliceQuaternion{1, 0, 0, 0}; // the blade's world rotation at the last request
    bool isNextSliceForced = false;
    int sliceCount = 0; // cuts that made this piece: 0 for a placed object

    // A blade touched the object.
    void GetSlicedBy(Slicer& slicer);
    void Slice(const Plane& plane, int sliceId, SliceCallback callBack) override;

protected:
    void Start() override;
    SliceData PrepareData(const Plane& plane) override;
    void OnSliceFinished(const SliceResult& result) override;

private:
    // A piece shrinks away this long after its cut: a random wait, then the shrink itself.
    static constexpr float SHRINK_DELAY_MIN = 4.5f;
    static constexpr float SHRINK_DELAY_MAX = 6.5f;
    static constexpr float SHRINK_SECONDS = 0.3f;
    // The halves' push along the blade's right (a), up (b) and forward (c) axes.
    static constexpr float PUSH_RIGHT_MIN = 1.5f;
    static constexpr float PUSH_RIGHT_MAX = 3.5f;
    static constexpr float PUSH_UP_MIN = 0.4f;
    static constexpr float PUSH_UP_MAX = 0.8f;
    static constexpr float PUSH_FORWARD_MIN = 0.4f;
    static constexpr float PUSH_FORWARD_MAX = 0.8f;
    // Their spin about the blade's right and forward axes.
    static constexpr float SPIN_RIGHT_MIN = 0.3f;
    static constexpr float SPIN_RIGHT_MAX = 0.6f;
    static constexpr float SPIN_FORWARD_MIN = 0.8f;
    static constexpr float SPIN_FORWARD_MAX = 1.2f;

    Routine CutRoutine(Ref<Slicer> slicer);
    static Routine HalvesRoutine(Ref<GameObject> negative, Ref<GameObject> positive, glm::quat bladeRotation);
    void PreparePiece(GameObject& piece);
    // The point of the blade's edge nearest to the object.
    glm::vec3 GetCollisionPoint(const Slicer& slicer) const;
};
