#pragma once
// A camera placement that the main camera's CameraBrain can take over: it follows a target at
// an offset and looks at a target (plus an offset). The enabled virtual camera with the highest
// priority is live; the brain blends to it when that changes. Without a follow target the
// virtual camera's own position counts; without a look-at target its own rotation.
#include "platform/scene/Behaviour.h"
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

class Transform;

struct CameraPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    float fieldOfView = 60.0f;
    glm::vec3 aim{0, 0, 1}; // the point looked at (ahead of a camera with no look-at target)
};

class VirtualCamera : public Behaviour {
public:
    Ref<GameObject> follow;
    glm::vec3 followOffset{0.0f, 6.0f, -8.0f}; // world axes, or the target's own with offsetInTargetSpace
    bool offsetInTargetSpace = false;
    Ref<GameObject> lookAt;
    glm::vec3 lookAtOffset{0.0f}; // world axes
    int priority = 10;
    float fieldOfView = 60.0f;
    float followDamping = 0.0f; // seconds for the position to close most of a gap; 0 follows rigidly

    void SetFollow(Transform* target);
    void SetLookAt(Transform* target);
    Transform* GetFollow() const;
    Transform* GetLookAt() const;

    // Where this camera wants to be this frame, damping applied (the brain calls it once a frame).
    CameraPose UpdatePose(float deltaTime);
    // The last pose computed (the transform's values before the first update).
    const CameraPose& Pose() const { return pose; }
    // Jumps the damping to the target (the next UpdatePose follows at once).
    void Snap() { snapped = false; }

    // The scene's enabled virtual cameras in the order they were enabled (the brain reads them).
    static const std::vector<VirtualCamera*>& In(Scene& scene);

    void VisitFields(FieldVisitor& v) override;
    void Validate() const override;
    ~VirtualCamera() override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    CameraPose TargetPose() const;
    CameraPose pose;
    bool snapped = false;
    uint64_t enableSerial = 0;
    friend class CameraBrain;
};
