#include "world/slicing/Slicer.h"

#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "platform/slicing/SliceIds.h"
#include "world/slicing/Sliceable.h"

int Slicer::GetNextSliceId() {
    curSliceId = SliceIds::Next();
    return curSliceId;
}

glm::vec3 Slicer::GetOrigin() const {
    return GetTransform().TransformPoint(origin);
}

glm::vec3 Slicer::GetDirection() const {
    return GetTransform().GetRotation() * glm::normalize(direction);
}

glm::vec3 Slicer::GetMoveDirection() const {
    const glm::vec3 moved = pos - prevPos;
    const float length = glm::length(moved);
    return length > 0 ? moved / length : glm::vec3(0.0f);
}

void Slicer::Start() {
    // A blade placed in the level has not moved yet: its first frame must not read as a move
    // from the world's origin.
    pos = GetTransform().GetPosition();
    prevPos = pos;
}

void Slicer::Update() {
    prevPos = pos;
    pos = GetTransform().GetPosition();
}

void Slicer::OnTriggerEnter(Collider& other) {
    if (Sliceable* sliceable = other.GetGameObject().GetComponent<Sliceable>()) sliceable->GetSlicedBy(*this);
}
