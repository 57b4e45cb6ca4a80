#pragma once
// Moves the thief: he runs forward along +z by himself, and dragging a finger sideways steers
// him. The pointer is sampled every frame; every physics step composes the body's velocity,
// keeps him on the street, leans him into the turn and lets him fall where there is no street.
// Also owns his hit points (a row of bar sprites) and the two slowdowns, mud and stumbling.
#include "core/MorvikBehaviour.h"
#include "platform/physics/RaycastHit.h"
#include "platform/scene/FieldVisitor.h"
#include <glm/glm.hpp>
#include <vector>

class CharAnimator;
class CharInteractor;
class Rigidbody;

class CharMovement : public MorvikBehaviour {
public:
    // Tuning values of the class.
    static constexpr size_t GROUND_HIT_ROOM = 16;
    static constexpr float speedDefault = 4.85f; // forward, units per second
    static constexpr float steerSpeed = 2.5f;    // sideways speed per percent of screen width dragged
    static constexpr float maxSteerSpeed = 4;    // sideways speed stays within ±10 × this
    static constexpr float gravity = 0.5f;       // taken off the fall speed every physics step
    static constexpr float platformRadius = 4;   // half the street's width
    static constexpr float tiltAmount = 45;      // degrees of yaw per percent dragged, before the cap

    // Designer data.
    Ref<GameObject> charHpObj; // parent of the bars "HpBar1" … "HpBarN", one per hit point

    // Run-time state.
    float moveSpeed = speedDefault;
    glm::vec2 touchStartPosition{-1, -1}; // the pointer in the previous frame, screen pixels
    glm::vec2 touchPosition{-1, -1};      // the pointer in this frame
    bool isTouching = false;
    glm::vec3 velocity{0.0f}; // as composed by the last physics step; y carries the fall speed
    Ref<Rigidbody> rigidbody;
    Ref<CharAnimator> animator;
    Ref<CharInteractor> interactor;
    bool isStumble = false;
    bool isMuddy = false;
    int charHp = 0;

    // One hit point less; the last one kills.
    void GetHit();
    // Slows him for a moment and costs a hit point, unless a stumble is already running.
    void Stumble();
    void StartSlow();
    void StopSlow();

    void VisitFields(FieldVisitor& v) override { v("charHpObj", charHpObj); }

protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    static constexpr float SIDEWAYS_CAP = 10 * maxSteerSpeed;
    static constexpr float MAX_TURN = 30;          // degrees
    static constexpr float TURN_RATE = 10;         // fraction of the turn taken per second
    static constexpr float EDGE_PULL_RATE = 10;    // fraction of the way back to the edge per second
    static constexpr float BONUS_RUN_SPEED = 7.5f; // the win run
    static constexpr float FALL_DEATH_Y = -10;
    static constexpr float FALL_RAY_LENGTH = 0.1f;
    static constexpr float STUMBLE_SLOWDOWN = 0.45f;
    static constexpr float STUMBLE_RECOVERY_SECONDS = 0.575f;
    static constexpr float MUD_SLOWDOWN = 0.65f;
    static constexpr float NO_TOUCH_EPSILON = 1e-10f;
    static constexpr glm::vec4 BAR_HIT_COLOR{1, 0, 0, 1};
    static constexpr glm::vec4 BAR_SPENT_COLOR{1, 1, 1, 0.25f};
    static constexpr float BAR_FADE_SECONDS = 0.5f;
    static constexpr float HIT_PUNCH = 1.6f; // degrees of the camera punch on a hit
    static constexpr float HIT_PUNCH_SECONDS = 0.3f;

    bool ProcessTouch();
    void Move();
    bool IsFalling();
    void TraceMud();

    std::vector<RaycastHit> groundHits; // reused by every fall test
};
