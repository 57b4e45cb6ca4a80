#pragma once
// A rigid body: the object moves under gravity, velocity and contacts, and its colliders
// (on the object and its children) are the body's shape. A kinematic body is moved by the
// game (MovePosition / MoveRotation, or by setting its transform) and pushes dynamic bodies.
// Setting the object's transform directly teleports a body before the next physics step.
#include "platform/scene/Behaviour.h"
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

class PhysicsWorld;
struct BodyRecord;

// Axes a body may not move along or turn about, in world axes.
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasAny(RigidbodyConstraints set, RigidbodyConstraints flags) {
    return (static_cast<int>(set) & static_cast<int>(flags)) != 0;
}

// How AddForce and AddTorque act. VelocityChange changes the velocity at once by the given
// amount, whatever the mass; Impulse does the same divided by the mass; Force and
// Acceleration act over the next physics step (Force divided by the mass).
enum class ForceMode : int { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };

class Rigidbody : public Behaviour {
public:
    ~Rigidbody() override;

    // Velocity in units per second; angular velocity in radians per second about world axes.
    // Frozen axes read and stay zero.
    glm::vec3 GetVelocity() const;
    void SetVelocity(const glm::vec3& value);
    glm::vec3 GetAngularVelocity() const;
    void SetAngularVelocity(const glm::vec3& value);
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

    float GetMass() const { return mass; }
    void SetMass(float value);
    float GetDrag() const { return drag; }
    void SetDrag(float value);
    float GetAngularDrag() const { return angularDrag; }
    void SetAngularDrag(float value);
    bool GetUseGravity() const { return useGravity; }
    void SetUseGravity(bool value);
    bool IsKinematic() const { return isKinematic; }
    void SetKinematic(bool value);
    RigidbodyConstraints GetConstraints() const { return constraints; }
    void SetConstraints(RigidbodyConstraints value);

    // The body's pose as the physics world has it (its object's pose when it takes no part).
    glm::vec3 GetPosition() const;
    glm::quat GetRotation() const;
    // Where the body goes in the next physics step. A kinematic body travels there and pushes
    // what it meets; a dynamic one is placed there.
    void MovePosition(const glm::vec3& position);
    void MoveRotation(const glm::quat& rotation);

    void VisitFields(FieldVisitor& v) override;
    void Validate() const override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    glm::vec3 Constrain(const glm::vec3& v, bool angular) const;

    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;

    // Kept here while the body takes no part in a world, handed over when it joins.
    glm::vec3 velocity{0.0f};
    glm::vec3 angularVelocity{0.0f};
    PhysicsWorld* world = nullptr;
    BodyRecord* record = nullptr;
};
