#pragma once
// What a contact callback learns about the other side: OnCollisionEnter and OnCollisionExit
// receive one of these, seen from the behaviour's own side.
#include <glm/glm.hpp>
#include <span>

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f}; // points from the other collider toward this one
    float separation = 0;   // negative while the two interpenetrate
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

struct Collision {
    GameObject& gameObject;     // the other collider's object
    Collider* collider;         // the other collider
    Rigidbody* rigidbody;       // the other's body, or nullptr when it is static
    Transform& transform;       // the other's body transform, or its collider's when static
    glm::vec3 relativeVelocity; // this side's velocity minus the other's, just before the impact
    // The contact points of the step that began the contact (empty when it ends). They are
    // valid only during the callback: copy what must be kept.
    std::span<const ContactPoint> contacts;
};
