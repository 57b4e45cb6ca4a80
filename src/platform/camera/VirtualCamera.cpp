/*
 * Works out where a camera that follows and looks at objects should stand, and eases its position
 * toward that place. TargetPose computes the undamped goal from the targets, falling back on the
 * object's own transform; UpdatePose moves the stored pose toward it and, when there is a target,
 * writes the result back to that transform, which the next frame reads again. Enabling and
 * disabling maintain the scene's live list, from which CameraBrain picks one camera.
 */
#include "platform/camera/VirtualCamera.h"

#include "platform/core/GameError.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include <algorithm>
#include <cmath>

namespace {
uint64_t enableCounter = 0;
// Damping closes 95% of a gap in `followDamping` seconds: e^-3 ≈ 0.05.
constexpr float DAMPING_RATE = 3.0f;
// How far ahead a camera with no look-at target is taken to aim.
constexpr float AIM_AHEAD = 10.0f;
} // namespace

const std::vector<VirtualCamera*>& VirtualCamera::In(Scene& scene) {
    return scene.Live<VirtualCamera>().Items();
}

void VirtualCamera::Awake() {
    pose.position = GetTransform().GetPosition();
    pose.rotation = GetTransform().GetRotation();
    pose.fieldOfView = fieldOfView;
    pose.aim = pose.position + GetTransform().Forward() * AIM_AHEAD;
}

void VirtualCamera::OnEnable() {
    GetScene().Live<VirtualCamera>().Add(this);
    // A fresh, higher number on each enable lets CameraBrain settle equal priorities: a camera
    // switched off and on again beats one enabled in between.
    enableSerial = ++enableCounter;
}

void VirtualCamera::OnDisable() {
    GetScene().Live<VirtualCamera>().Remove(this);
}

VirtualCamera::~VirtualCamera() {
    // The live list holds plain pointers, so an attached camera must leave it before its memory
    // goes.
    if (IsAttached()) OnDisable();
}

void VirtualCamera::SetFollow(Transform* target) {
    follow = target ? Ref<GameObject>(&target->GetGameObject()) : Ref<GameObject>();
}
void VirtualCamera::SetLookAt(Transform* target) {
    lookAt = target ? Ref<GameObject>(&target->GetGameObject()) : Ref<GameObject>();
}
Transform* VirtualCamera::GetFollow() const {
    return follow ? &follow->GetTransform() : nullptr;
}
Transform* VirtualCamera::GetLookAt() const {
    return lookAt ? &lookAt->GetTransform() : nullptr;
}

CameraPose VirtualCamera::TargetPose() const {
    CameraPose p;
    const Transform& own = GetTransform();
    p.fieldOfView = fieldOfView;
    if (GameObject* target = follow.TryGet()) {
        const Transform& t = target->GetTransform();
        // With offsetInTargetSpace the offset turns with the target: for one turned 180 degrees
        // about the vertical, (0, 6, -8) becomes (0, 6, 8).
        p.position = t.GetPosition() + (offsetInTargetSpace ? t.GetRotation() * followOffset : followOffset);
    } else {
        p.position = own.GetPosition();
    }
    p.rotation = own.GetRotation();
    p.aim = p.position + own.Forward() * AIM_AHEAD;
    if (GameObject* target = lookAt.TryGet()) {
        p.aim = target->GetTransform().GetPosition() + lookAtOffset;
        const glm::vec3 aim = p.aim - p.position;
        // A target within about 0.00001 units of the camera gives no direction to normalise, so
        // the object's own rotation stays.
        if (glm::dot(aim, aim) > 1e-10f) {
            const glm::vec3 dir = glm::normalize(aim);
            // Straight up or down has no horizon: keep the current roll reference instead.
            const glm::vec3 up = std::abs(dir.y) > 0.999f ? own.GetRotation() * glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
            p.rotation = glm::quatLookAtLH(dir, up);
        }
    }
    return p;
}

CameraPose VirtualCamera::UpdatePose(float deltaTime) {
    const CameraPose target = TargetPose();
    if (followDamping > 0 && snapped && deltaTime > 0) {
        // The exponential makes the easing independent of frame rate: for a resting target, two
        // steps of 0.05 s close as much as one of 0.1 s. With followDamping 0.5 and 0.1 s, k is 1
        // - e^-0.6, about 0.45.
        const float k = 1.0f - std::exp(-DAMPING_RATE * deltaTime / followDamping);
        pose.position += (target.position - pose.position) * k;
        // Look at the target from where the damped camera is.
        CameraPose aimed = target;
        if (lookAt) {
            const glm::vec3 aim = target.aim - pose.position;
            if (glm::dot(aim, aim) > 1e-10f)
                aimed.rotation = glm::quatLookAtLH(glm::normalize(aim), glm::vec3(0, 1, 0));
        }
        pose.rotation = aimed.rotation;
        pose.fieldOfView = target.fieldOfView;
        // Without a look-at target the aim is rebuilt from the damped position, so that it stays
        // straight ahead of where the camera really is.
        pose.aim = lookAt ? target.aim : pose.position + pose.rotation * glm::vec3(0, 0, AIM_AHEAD);
    } else {
        pose = target;
    }
    snapped = true;
    // The virtual camera's own object shows where it is, for anything that looks at it.
    if (follow || lookAt) GetTransform().SetPositionAndRotation(pose.position, pose.rotation);
    return pose;
}

void VirtualCamera::VisitFields(FieldVisitor& v) {
    v("follow", follow);
    v("followOffset", followOffset);
    v("offsetInTargetSpace", offsetInTargetSpace);
    v("lookAt", lookAt);
    v("lookAtOffset", lookAtOffset);
    v("priority", priority);
    v("fieldOfView", fieldOfView);
    v("followDamping", followDamping);
}

void VirtualCamera::Validate() const {
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too.
    if (!(fieldOfView > 0 && fieldOfView < 180))
        throw InvalidDataError("VirtualCamera: fieldOfView must lie between 0 and 180 degrees");
    if (followDamping < 0) throw InvalidDataError("VirtualCamera: followDamping must not be negative");
}
