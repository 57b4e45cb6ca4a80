#pragma once
// Inside the physics module only: what the world keeps beside Bullet's objects for each
// collider and body, and the conversions between glm and Bullet. Game code never sees this.
#include <btBulletDynamicsCommon.h>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

class Collider;
class Rigidbody;
class Transform;
struct BodyRecord;

inline btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat ToGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}
inline btTransform ToBt(const glm::vec3& p, const glm::quat& q) {
    return btTransform(ToBt(q), ToBt(p));
}

// The user pointer of each of our Bullet objects starts with this.
struct PhysicsRecord {
    enum class Kind : uint8_t { Collider, Body };
    explicit PhysicsRecord(Kind kind) : kind(kind) {}
    Kind kind;
    uint32_t layerBits = 0; // the layers of its colliders (none for a body without shapes)
};

struct ColliderRecord : PhysicsRecord {
    ColliderRecord() : PhysicsRecord(Kind::Collider) {}

    Collider* collider = nullptr;
    uint32_t id = 0; // the collider's stable id: the order of callbacks and overlap results
    int layer = 0;
    const uint32_t* layerMatrix = nullptr; // its world's rows of layers that meet
    bool trigger = false;
    // The body it moves with: the owner of a solid part, or the body a trigger follows.
    BodyRecord* body = nullptr;
    std::unique_ptr<btCollisionShape> shape;   // built at the object's scale; user pointer = this
    std::unique_ptr<btCollisionObject> object; // its own object, unless a solid part of a body
    glm::vec3 localCenter{0.0f};               // where the shape sits in the object's space, before scale
    // The object's world pose and scale as last carried into the simulation.
    glm::vec3 syncedPosition{0.0f};
    glm::quat syncedRotation{1, 0, 0, 0};
    glm::vec3 syncedScale{1.0f};
    // The object's world matrix when they were read.
    glm::mat4 syncedMatrix{1.0f};
    bool matrixSynced = false;
    size_t index = 0; // in the world's list

    bool IsPart() const { return body && !trigger; }
};

// What the last write back of a body's pose put into its transform, and the values it used.
struct WriteRecord {
    bool made = false;
    const Transform* parent = nullptr;
    glm::mat4 parentMatrix{1.0f};
    glm::quat parentRotation{1, 0, 0, 0};
    // The pose given, the world pose read back from the transform and its local values then.
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 readPosition{0.0f};
    glm::quat readRotation{1, 0, 0, 0};
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1, 0, 0, 0};
    glm::vec3 localScale{1.0f};
};

struct BodyRecord : PhysicsRecord {
    BodyRecord() : PhysicsRecord(Kind::Body) {}

    Rigidbody* rigidbody = nullptr;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCollisionShape> placeholder; // the shape of a body without colliders
    std::unique_ptr<btCompoundShape> compound;     // the shape of a body with several
    std::vector<ColliderRecord*> parts;            // solid colliders, in the compound's child order
    std::vector<ColliderRecord*> triggers;         // trigger colliders that follow the body
    // From the object's origin to Bullet's body origin: a body of one collider is centred on
    // it, so that it turns about its middle.
    btTransform offset = btTransform::getIdentity();
    bool shapeDirty = true;
    bool kinematic = false; // as the Bullet body was last set up

    // The object's pose as last written into or read from its transform.
    glm::vec3 syncedPosition{0.0f};
    glm::quat syncedRotation{1, 0, 0, 0};
    // Requested by MovePosition / MoveRotation for the next step.
    bool hasTargetPosition = false, hasTargetRotation = false, movedToTarget = false;
    glm::vec3 targetPosition{0.0f};
    glm::quat targetRotation{1, 0, 0, 0};
    // The state at the start of the last step (frozen axes return to it; impacts use it).
    glm::vec3 stepStartPosition{0.0f};
    glm::quat stepStartRotation{1, 0, 0, 0};
    glm::vec3 stepStartVelocity{0.0f};
    WriteRecord lastWrite;
    size_t index = 0; // in the world's list

    bool IsDynamic() const { return !kinematic; }
};

// The pose of a body's object, from Bullet's body.
inline btTransform ObjectTransform(const BodyRecord& b) {
    return b.body->getWorldTransform() * b.offset.inverse();
}

// The collider a Bullet object stands for, given the child index a contact or ray reports.
inline ColliderRecord* ColliderOf(const btCollisionObject* object, int childIndex) {
    auto* record = static_cast<PhysicsRecord*>(object->getUserPointer());
    if (!record) return nullptr;
    if (record->kind == PhysicsRecord::Kind::Collider) return static_cast<ColliderRecord*>(record);
    auto* body = static_cast<BodyRecord*>(record);
    if (body->parts.empty()) return nullptr;
    if (!body->compound) return body->parts.front();
    if (childIndex < 0 || childIndex >= static_cast<int>(body->parts.size())) return nullptr;
    return body->parts[static_cast<size_t>(childIndex)];
}
