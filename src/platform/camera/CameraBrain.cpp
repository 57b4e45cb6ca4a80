#include "platform/camera/CameraBrain.h"

#include "platform/camera/Camera.h"
#include "platform/core/GameError.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include <algorithm>
#include <cmath>

namespace {
// Ease in and out (cubic), so a switch starts and lands softly.
float EaseInOut(float t) {
    return t < 0.5f ? 4 * t * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) * (-2 * t + 2) / 2;
}

constexpr glm::vec3 WORLD_UP{0, 1, 0};

// The unit direction a fraction t along the great circle from a to b. Opposite directions turn
// over the top, so a camera swinging from behind to in front passes above what it looks at.
glm::vec3 ArcDirection(const glm::vec3& a, const glm::vec3& b, float t) {
    const float c = std::clamp(glm::dot(a, b), -1.0f, 1.0f);
    glm::vec3 axis = glm::cross(a, b);
    if (glm::dot(axis, axis) < 1e-8f) {
        if (c > 0) return a;
        axis = glm::cross(a, WORLD_UP);
        if (glm::dot(axis, axis) < 1e-8f) axis = glm::vec3(1, 0, 0);
        if (glm::cross(axis, a).y < 0) axis = -axis;
    }
    return glm::angleAxis(std::acos(c) * t, glm::normalize(axis)) * a;
}

// Yaw in radians of a rotation's forward, about the vertical (0 looks along +z).
float YawOf(const glm::quat& rotation) {
    const glm::vec3 f = rotation * glm::vec3(0, 0, 1);
    return std::atan2(f.x, f.z);
}

// The blended view: the aim point moves straight from one camera's to the other's, and the
// camera swings about it on an arc, its distance blended, always looking at it. A straight
// line between the two positions with a turned rotation would look away from the street half
// way (into a house) when the cameras face each other.
CameraPose Blend(const CameraPose& from, const CameraPose& to, float e) {
    CameraPose out;
    out.fieldOfView = glm::mix(from.fieldOfView, to.fieldOfView, e);
    out.aim = glm::mix(from.aim, to.aim, e);
    const glm::vec3 a = from.position - from.aim;
    const glm::vec3 b = to.position - to.aim;
    const float la = glm::length(a);
    const float lb = glm::length(b);
    if (la < 1e-4f || lb < 1e-4f) {
        out.position = glm::mix(from.position, to.position, e);
        out.rotation = glm::slerp(from.rotation, to.rotation, e);
        return out;
    }
    out.position = out.aim + ArcDirection(a / la, b / lb, e) * glm::mix(la, lb, e);
    // Which way is up on the screen: the world's up, leaning toward the blended heading so that
    // a view straight down still has one.
    float turn = YawOf(to.rotation) - YawOf(from.rotation);
    turn = std::remainder(turn, 6.2831853f);
    const float yaw = YawOf(from.rotation) + turn * e;
    const glm::vec3 up = WORLD_UP + glm::vec3(std::sin(yaw), 0, std::cos(yaw));
    out.rotation = glm::quatLookAtLH(glm::normalize(out.aim - out.position), glm::normalize(up));
    return out;
}
} // namespace

VirtualCamera* CameraBrain::PickLive() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : VirtualCamera::In(GetScene())) {
        if (!v->IsActiveAndEnabled()) continue;
        if (!best || v->priority > best->priority ||
            (v->priority == best->priority && v->enableSerial > best->enableSerial))
            best = v;
    }
    return best;
}

float CameraBrain::BlendProgress() const {
    return blending && blendTime > 0 ? std::clamp(blendElapsed / blendTime, 0.0f, 1.0f) : 1.0f;
}

void CameraBrain::ManualUpdate(float deltaTime) {
    VirtualCamera* candidate = PickLive();
    if (!candidate) {
        live.Reset();
        blending = false;
        return;
    }
    if (candidate != live.TryGet()) {
        candidate->Snap();
        if (hasPose && blendTime > 0) {
            from = current;
            blendElapsed = 0;
            blending = true;
        } else {
            blending = false;
        }
        live = Ref<VirtualCamera>(candidate);
    }
    const CameraPose target = candidate->UpdatePose(deltaTime);
    if (blending) {
        blendElapsed += deltaTime;
        const float t = BlendProgress();
        current = t >= 1.0f ? target : Blend(from, target, EaseInOut(t));
        if (t >= 1.0f) blending = false;
    } else {
        current = target;
    }
    hasPose = true;
    Apply(current);
}

void CameraBrain::Apply(const CameraPose& pose) {
    const GameObject* rig = shake.TryGet();
    const glm::quat punch = rig ? rig->GetTransform().GetLocalRotation() : glm::quat(1, 0, 0, 0);
    GetTransform().SetPositionAndRotation(pose.position, pose.rotation * punch);
    if (Camera* camera = GetGameObject().GetComponent<Camera>()) camera->fieldOfView = pose.fieldOfView;
}

void CameraBrain::LateUpdate() {
    ManualUpdate(GetScene().Clock().deltaTime);
}

void CameraBrain::VisitFields(FieldVisitor& v) {
    v("blendTime", blendTime);
    v("shake", shake);
}

void CameraBrain::Validate() const {
    if (blendTime < 0) throw InvalidDataError("CameraBrain: blendTime must not be negative");
}
