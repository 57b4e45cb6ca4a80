#pragma once
// A plane as a unit normal and a distance: the points p with dot(normal, p) + distance = 0.
// Points where that sum is negative lie on the plane's negative side.
#include <cmath>
#include <glm/glm.hpp>

struct Plane {
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0;

    Plane() = default;
    Plane(const glm::vec3& unitNormal, float distance) : normal(unitNormal), distance(distance) {}
    // Through `point`, facing along `n` (normalized here). A zero or broken `n` gives a plane
    // with a zero normal, which has no sides: nothing can be cut by it.
    Plane(const glm::vec3& n, const glm::vec3& point) {
        const float length = glm::length(n);
        normal = (length > 0 && std::isfinite(length)) ? n / length : glm::vec3(0.0f);
        distance = -glm::dot(normal, point);
    }

    bool HasNormal() const { return glm::dot(normal, normal) > 0.5f; }
    float GetDistanceToPoint(const glm::vec3& p) const { return glm::dot(normal, p) + distance; }
    bool GetSide(const glm::vec3& p) const { return GetDistanceToPoint(p) > 0; }
    // The same plane seen in the space that `toWorld` maps into world space.
    Plane ToLocal(const glm::mat4& toWorld) const {
        // The normal moves by the transpose of the linear part; a non-uniform scale keeps the sides.
        const glm::vec3 n = glm::transpose(glm::mat3(toWorld)) * normal;
        const float d = glm::dot(normal, glm::vec3(toWorld[3])) + distance;
        const float length = glm::length(n);
        if (!(length > 0) || !std::isfinite(length)) return Plane(glm::vec3(0.0f), 0.0f);
        return Plane(n / length, d / length);
    }
};
