#include "platform/camera/CameraBrain.h"

#include "platform/camera/Camera.h"
#include "platform/core/GameError.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include <algorithm>

namespace {
// Ease in and out (cubic), so a switch starts and lands softly.
float EaseInOut(float t) {
    return t < 0.5f ? 4 * t * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) * (-2 * t + 2) / 2;
}
} // namespace

VirtualCamera* CameraBrain::PickLive() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : VirtualCamera::All()) {
        if (&v->GetScene() != &GetScene() || !v->IsActiveAndEnabled()) continue;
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
        const float e = EaseInOut(t);
        current.position = glm::mix(from.position, target.position, e);
        current.rotation = glm::slerp(from.rotation, target.rotation, e);
        current.fieldOfView = glm::mix(from.fieldOfView, target.fieldOfView, e);
        if (t >= 1.0f) blending = false;
    } else {
        current = target;
    }
    hasPose = true;
    Apply(current);
}

void CameraBrain::Apply(const CameraPose& pose) {
    GetTransform().SetPositionAndRotation(pose.position, pose.rotation);
    if (Camera* camera = GetGameObject().GetComponent<Camera>()) camera->fieldOfView = pose.fieldOfView;
}

void CameraBrain::LateUpdate() {
    ManualUpdate(GetScene().Clock().deltaTime);
}

void CameraBrain::VisitFields(FieldVisitor& v) {
    v("blendTime", blendTime);
}

void CameraBrain::Validate() const {
    if (blendTime < 0) throw InvalidDataError("CameraBrain: blendTime must not be negative");
}
