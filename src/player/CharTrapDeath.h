#pragma once
// The thief's death in a trap, made plain: a white flash and a burst of red sparks where he
// meets it, a hard punch of the camera, and his body thrown up out of the spikes to tumble,
// rather than left standing in them. It answers the contact that killed him (the interactor,
// listed before it on the thief, has already called the death) and shows itself once.
#include "core/MorvikBehaviour.h"
#include <glm/glm.hpp>

class ParticleSystem;
class Rigidbody;

class CharTrapDeath : public MorvikBehaviour {
public:
    // Designer data (from the thief's template).
    Ref<ParticleSystem> flashVfx;
    Ref<ParticleSystem> burstVfx;
    glm::vec3 throwVelocity{0.0f, 6.5f, -2.5f}; // world units per second, +z along the street
    glm::vec3 throwSpin{7.0f, 0.0f, 2.5f};      // radians per second

    // Run-time state.
    bool shown = false;

    void VisitFields(FieldVisitor& v) override;

protected:
    void Start() override;
    void OnCollisionEnter(const Collision& collision) override;

private:
    static constexpr float TRAP_PUNCH = 5.0f; // degrees
    static constexpr float TRAP_PUNCH_SECONDS = 0.4f;

    void Show();
};
