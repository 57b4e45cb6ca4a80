/*
 * Answers a collision with a trap by playing two effects, punching the camera and throwing the
 * body, provided the manager already records a death by trap. The shown flag limits this to one
 * time.
 */
#include "player/CharTrapDeath.h"

#include "core/GameplayManager.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/GameObject.h"

void CharTrapDeath::VisitFields(FieldVisitor& v) {
    v("flashVfx", flashVfx);
    v("burstVfx", burstVfx);
    v("throwVelocity", throwVelocity);
    v("throwSpin", throwSpin);
}

void CharTrapDeath::Start() {
    LoadManagers();
}

void CharTrapDeath::OnCollisionEnter(const Collision& collision) {
    // A contact rejected here or below leaves shown unset, so a later one can still qualify.
    if (shown || !gameplayManager || !collision.gameObject.CompareTag("Trap")) return;
    // Only the contact that ended the run: a trap brushed after another death shows nothing.
    if (gameplayManager->gameState != GameState::DeadStage || gameplayManager->lastDeath != DeathCause::Trap) return;
    Show();
}

void CharTrapDeath::Show() {
    shown = true;
    if (ParticleSystem* flash = flashVfx.TryGet()) flash->Play();
    if (ParticleSystem* burst = burstVfx.TryGet()) burst->Play();
    gameplayManager->PunchCamera(TRAP_PUNCH, TRAP_PUNCH_SECONDS);
    if (Rigidbody* body = GetGameObject().GetComponent<Rigidbody>()) {
        // Both velocities are replaced, not added to, so the throw is the same however fast he was
        // running.
        body->SetVelocity(throwVelocity);
        body->SetAngularVelocity(throwSpin);
    }
}
