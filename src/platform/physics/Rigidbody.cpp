/*
 * Keeps a body's motion and settings in two places: the component's own fields, and the Bullet
 * body reached through `record`. Velocity and pose calls go to the live body while `record` is
 * set, and otherwise fall back to the fields or the object's transform. Changed settings are
 * stored in the fields first and then announced to the PhysicsWorld, which is handed the component
 * itself. OnEnable finds that world and registers; OnDisable, OnDestroy and the destructor
 * unregister.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/GameError.h"
#include "platform/physics/PhysicsRecords.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/Scene.h"

Rigidbody::~Rigidbody() {
    // `world` stays set after the body is disabled, so `record` is checked as well: once it is
    // null, destruction makes no further call into the world.
    if (world && record) world->Unregister(*this);
}

// Works on each component alone: with FreezePositionY set, (3, 5, 1) becomes (3, 0, 1) when
// `angular` is false and stays as it is when `angular` is true.
glm::vec3 Rigidbody::Constrain(const glm::vec3& v, bool angular) const {
    using RC = RigidbodyConstraints;
    const RC x = angular ? RC::FreezeRotationX : RC::FreezePositionX;
    const RC y = angular ? RC::FreezeRotationY : RC::FreezePositionY;
    const RC z = angular ? RC::FreezeRotationZ : RC::FreezePositionZ;
    return {HasAny(constraints, x) ? 0.0f : v.x, HasAny(constraints, y) ? 0.0f : v.y,
            HasAny(constraints, z) ? 0.0f : v.z};
}

glm::vec3 Rigidbody::GetVelocity() const {
    return record ? ToGlm(record->body->getLinearVelocity()) : velocity;
}

void Rigidbody::SetVelocity(const glm::vec3& value) {
    const glm::vec3 v = Constrain(value, false);
    if (record)
        record->body->setLinearVelocity(ToBt(v));
    else
        velocity = v;
}

glm::vec3 Rigidbody::GetAngularVelocity() const {
    return record ? ToGlm(record->body->getAngularVelocity()) : angularVelocity;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& value) {
    const glm::vec3 w = Constrain(value, true);
    if (record)
        record->body->setAngularVelocity(ToBt(w));
    else
        angularVelocity = w;
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    switch (mode) {
    case ForceMode::VelocityChange: SetVelocity(GetVelocity() + force); return;
    // An impulse of (10, 0, 0) on a mass of 2 adds 5 to the x velocity. Going through SetVelocity
    // clears frozen axes and also works without a live body.
    case ForceMode::Impulse: SetVelocity(GetVelocity() + force / mass); return;
    // Forces act during the next step, and only on a body in the world.
    case ForceMode::Force:
        if (record && !isKinematic) record->body->applyCentralForce(ToBt(force));
        return;
    case ForceMode::Acceleration:
        // Bullet divides a force by the mass, so multiplying first cancels that: 3 on a mass of 4
        // is applied as 12 and still accelerates by 3.
        if (record && !isKinematic) record->body->applyCentralForce(ToBt(force * mass));
        return;
    }
    throw ArgumentOutOfRangeError("unknown force mode " + std::to_string(static_cast<int>(mode)));
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    switch (mode) {
    case ForceMode::VelocityChange: SetAngularVelocity(GetAngularVelocity() + torque); return;
    case ForceMode::Impulse:
        if (record && !isKinematic) {
            record->body->applyTorqueImpulse(ToBt(Constrain(torque, true)));
            // The inertia tensor can turn a torque about one axis into spin about another, so the
            // result is read back and set again to clear frozen axes.
            SetAngularVelocity(GetAngularVelocity());
        }
        return;
    case ForceMode::Force:
        if (record && !isKinematic) record->body->applyTorque(ToBt(torque));
        return;
    case ForceMode::Acceleration:
        // An angular acceleration whatever the body's inertia.
        if (record && !isKinematic) {
            // Inverting the inverse tensor gives the inertia; inertia times the wanted
            // acceleration is the torque that Bullet's own multiplication by the inverse turns
            // back into that acceleration.
            const btVector3 t = record->body->getInvInertiaTensorWorld().inverse() * ToBt(torque);
            record->body->applyTorque(t);
        }
        return;
    }
    throw ArgumentOutOfRangeError("unknown force mode " + std::to_string(static_cast<int>(mode)));
}

void Rigidbody::SetMass(float value) {
    // The negated comparison refuses NaN as well as zero and negative values.
    if (!(value > 0)) throw ArgumentOutOfRangeError("a body's mass must be above zero, not " + std::to_string(value));
    mass = value;
    if (world) world->BodySettingsChanged(*this);
}

void Rigidbody::SetDrag(float value) {
    if (!(value >= 0)) throw ArgumentOutOfRangeError("drag may not be negative");
    drag = value;
    if (world) world->BodySettingsChanged(*this);
}

void Rigidbody::SetAngularDrag(float value) {
    if (!(value >= 0)) throw ArgumentOutOfRangeError("angular drag may not be negative");
    angularDrag = value;
    if (world) world->BodySettingsChanged(*this);
}

void Rigidbody::SetUseGravity(bool value) {
    useGravity = value;
    if (world) world->BodySettingsChanged(*this);
}

void Rigidbody::SetKinematic(bool value) {
    isKinematic = value;
    if (world) world->BodySettingsChanged(*this);
}

void Rigidbody::SetConstraints(RigidbodyConstraints value) {
    constraints = value;
    // Constrain reads `constraints`, so the new flags must already be stored when the kept
    // velocities are cleared.
    velocity = Constrain(velocity, false);
    angularVelocity = Constrain(angularVelocity, true);
    if (world) world->BodySettingsChanged(*this);
}

glm::vec3 Rigidbody::GetPosition() const {
    return record ? ToGlm(ObjectTransform(*record).getOrigin()) : GetTransform().GetPosition();
}

glm::quat Rigidbody::GetRotation() const {
    return record ? ToGlm(ObjectTransform(*record).getRotation()) : GetTransform().GetRotation();
}

void Rigidbody::MovePosition(const glm::vec3& position) {
    if (!record) {
        GetTransform().SetPosition(position);
        return;
    }
    // Only notes the target. Position and rotation have separate flags, so either can be requested
    // alone, and a later call overwrites a target still waiting.
    record->targetPosition = position;
    record->hasTargetPosition = true;
}

void Rigidbody::MoveRotation(const glm::quat& rotation) {
    if (!record) {
        GetTransform().SetRotation(rotation);
        return;
    }
    record->targetRotation = rotation;
    record->hasTargetRotation = true;
}

void Rigidbody::VisitFields(FieldVisitor& v) {
    v("mass", mass);
    v("drag", drag);
    v("angularDrag", angularDrag);
    v("useGravity", useGravity);
    v("isKinematic", isKinematic);
    v("constraints", constraints);
}

void Rigidbody::Validate() const {
    if (!(mass > 0)) throw InvalidDataError("Rigidbody: \"mass\" must be above zero");
    if (!(drag >= 0) || !(angularDrag >= 0))
        throw InvalidDataError("Rigidbody: \"drag\" and \"angularDrag\" may not be negative");
    // A bit outside FreezeAll (126) fails the check: 1 or 128 is refused, while 14 passes.
    if ((static_cast<int>(constraints) & ~static_cast<int>(RigidbodyConstraints::FreezeAll)) != 0)
        throw InvalidDataError("Rigidbody: \"constraints\" holds unknown flags");
}

void Rigidbody::OnEnable() {
    world = GetScene().GetSystem<PhysicsWorld>();
    if (world) world->Register(*this);
}

void Rigidbody::OnDisable() {
    if (world) world->Unregister(*this);
}

void Rigidbody::OnDestroy() {
    if (world) world->Unregister(*this);
}
