#pragma once
// A half-line from an origin along a unit direction (a camera ray through a screen point).
#include <glm/glm.hpp>

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0, 0, 1};
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};
