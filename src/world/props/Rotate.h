#pragma once
// Spins an object about its own axes: every frame by eulerAngles × speed degrees per second.
#include "platform/scene/Behaviour.h"
#include "platform/scene/FieldVisitor.h"
#include <glm/glm.hpp>

class Rotate : public Behaviour {
public:
    // Designer data.
    float speed = 0;
    glm::vec3 eulerAngles{0.0f}; // degrees per second at speed 1, about the local x, y and z axes

    void VisitFields(FieldVisitor& v) override;

protected:
    void Update() override;
};
