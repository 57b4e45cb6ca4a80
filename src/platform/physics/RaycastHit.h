#pragma once
// One hit of a ray query (Physics::Raycast, Physics::RaycastAll).
#include <glm/glm.hpp>

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr; // the collider's body, or nullptr when it is static
    Transform* transform = nullptr; // the body's transform, or the collider's when static
};
