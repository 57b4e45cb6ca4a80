/*
 * Keeps a collider's membership of the physics world in step with its life: enabling registers it,
 * disabling or destroying it unregisters it, and setters report changes through GeometryChanged.
 */
#include "platform/physics/Collider.h"

#include "platform/core/GameError.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/Scene.h"

Collider::~Collider() {
    // Normally gone already (OnDestroy); a collider freed without its scene's help leaves here.
    if (world && record) world->Unregister(*this);
}

void Collider::SetTrigger(bool value) {
    // An unchanged flag returns early, so the world is not told of a change for nothing.
    if (isTrigger == value) return;
    isTrigger = value;
    GeometryChanged();
}

void Collider::SetCenter(const glm::vec3& value) {
    center = value;
    GeometryChanged();
}

Rigidbody* Collider::AttachedRigidbody() const {
    // The walk starts at the collider's own object and passes over disabled bodies, so an active
    // one further up can still be found.
    for (const Transform* t = &GetTransform(); t; t = t->GetParent())
        if (Rigidbody* body = t->GetGameObject().GetComponent<Rigidbody>(); body && body->IsActiveAndEnabled())
            return body;
    return nullptr;
}

void Collider::SetFriction(float value) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(value >= 0)) throw ArgumentOutOfRangeError("friction may not be negative");
    friction = value;
    GeometryChanged();
}

void Collider::VisitFields(FieldVisitor& v) {
    VisitSurfaceFields(v);
    v("center", center);
}

void Collider::VisitSurfaceFields(FieldVisitor& v) {
    v("isTrigger", isTrigger);
    v("friction", friction);
}

void Collider::ValidateSurface() const {
    if (!(friction >= 0)) throw InvalidDataError(TypeName() + ": \"friction\" may not be negative");
}

void Collider::OnEnable() {
    // A scene without a PhysicsWorld leaves this null, and the setters then just store their
    // values.
    world = GetScene().GetSystem<PhysicsWorld>();
    if (world) world->Register(*this);
}

void Collider::OnDisable() {
    if (world) world->Unregister(*this);
}

void Collider::OnDestroy() {
    if (world) world->Unregister(*this);
}

void Collider::GeometryChanged() {
    if (world) world->ColliderChanged(*this);
}
