#pragma once
// A street prop that the thief knocks over: once hit it stops blocking at once and tips away
// from him onto the street over `fallSeconds`, turning about its bottom edge on the far side.
// A barrier trips him once; lying flat, it lets the run go on.
#include "platform/scene/Behaviour.h"
#include "platform/scene/FieldVisitor.h"
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

class Knockdown : public Behaviour {
public:
    // Designer data.
    float fallSeconds = 0.4f;    // from upright to lying
    float tipAngle = 90;         // degrees turned about the bottom edge
    float pivotDistance = 0.25f; // from the origin to the bottom edge it turns about, along its depth

    // Run-time state.
    bool knockedOver = false;

    // Knocked by something at `from` (the thief's position): it falls the other way along its depth.
    void KnockOver(const glm::vec3& from);

    void VisitFields(FieldVisitor& v) override;
    void Validate() const override;

protected:
    void FixedUpdate() override;
    void Update() override;

private:
    bool collidersOff = false;
    float elapsed = 0;
    glm::vec3 startPosition{0.0f};
    glm::quat startRotation{1, 0, 0, 0};
    glm::vec3 pivot{0.0f};
    glm::vec3 axis{1, 0, 0};
    float direction = 1; // +1 falls toward its own +z
};
