/*
 * KnockOver fixes the start pose, side, pivot and axis once; FixedUpdate then drops the colliders
 * and Update swings the prop. Each pose is computed from the stored start, so rounding errors do
 * not pile up over the frames.
 */
#include "world/props/Knockdown.h"

#include "platform/core/GameError.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Easing.h"
#include <algorithm>
#include <vector>

void Knockdown::VisitFields(FieldVisitor& v) {
    v("fallSeconds", fallSeconds);
    v("tipAngle", tipAngle);
    v("pivotDistance", pivotDistance);
}

void Knockdown::Validate() const {
    // Update divides by fallSeconds; the negated test also rejects NaN.
    if (!(fallSeconds > 0)) throw InvalidDataError("Knockdown: fallSeconds must be above 0");
    if (!(pivotDistance >= 0)) throw InvalidDataError("Knockdown: pivotDistance must not be negative");
}

void Knockdown::KnockOver(const glm::vec3& from) {
    if (knockedOver) return;
    knockedOver = true;
    Transform& t = GetTransform();
    startPosition = t.GetPosition();
    startRotation = t.GetRotation();
    const glm::vec3 depth = startRotation * glm::vec3(0, 0, 1);
    // For an unrotated prop at z 10 hit from z 9 the dot product is 1, so it falls toward +z about
    // a pivot at z 10.25 with the default distance.
    direction = glm::dot(startPosition - from, depth) < 0 ? -1.0f : 1.0f;
    pivot = startPosition + depth * (direction * pivotDistance);
    axis = startRotation * glm::vec3(1, 0, 0);
}

void Knockdown::FixedUpdate() {
    // Out of the way before the next physics step. Not inside the contact callback that knocked
    // it, which is still reading this step's touches.
    if (!knockedOver || collidersOff) return;
    std::vector<Collider*> colliders;
    GetGameObject().GetComponentsInChildren<Collider>(colliders, true);
    for (Collider* c : colliders)
        c->SetEnabled(false);
    collidersOff = true;
}

void Knockdown::Update() {
    if (!knockedOver || elapsed >= fallSeconds) return;
    // The clamp makes the last step land exactly on tipAngle. Halfway through, the easing gives
    // 0.25, or 22.5 of 90 degrees.
    elapsed = std::min(fallSeconds, elapsed + GetScene().Clock().deltaTime);
    // Falls faster as it goes, like a board tipping over.
    const float angle = tipAngle * direction * Easing::Evaluate(Ease::InQuad, elapsed / fallSeconds);
    const glm::quat turn = glm::angleAxis(glm::radians(angle), axis);
    GetTransform().SetPositionAndRotation(pivot + turn * (startPosition - pivot), turn * startRotation);
}
