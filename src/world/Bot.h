#pragma once
// A pedestrian or a cop on the street. The session controller places it and gives it its first
// state (patrollers also their patrol point). It stands, walks back and forth, chases the thief
// once robbed or once its vision cone has seen him, falls on oil while chasing, dances over a
// dead thief and is angry when he reaches the finish. Moving bots set their body's velocity
// every physics step and turn smoothly toward their heading.
//
// State changes are written to the trace as `bot_state` {bot, from, to}, and the start of a
// chase as `chase` {bot, cause}. The session controller writes `botState` directly; those
// changes are traced at the bot's next physics step.
#include "platform/scene/Behaviour.h"
#include "player/AnimationType.h"
#include "world/BotState.h"
#include <glm/glm.hpp>

class CharAnimator;
class Collider;
class Rigidbody;

// Why a bot starts chasing: it was robbed, or a cop's cone saw the thief.
enum class ChaseCause { Theft = 0, Sight = 1 };

class Bot : public Behaviour {
public:
    // Run-time state.
    float chaseSpeed = 5.25f;            // redrawn in the start step from 4.25 … 5.25
    float patrolSpeed = 1;               // redrawn in the start step from 0.8 … 1.5
    Ref<GameObject> activeTriggerObject; // the last trigger volume entered
    glm::vec3 patrolPos{0.0f};           // set by the session controller for patrollers
    bool gotHit = false;                 // the thief ran into this body
    bool stolen = false;                 // the thief robbed this character
    bool isChasing = false;              // has spent a physics step chasing; never cleared
    bool fell = false;                   // down on oil, not yet back on its feet
    Ref<Rigidbody> rigidbody;
    Ref<GameObject> targetObject; // what is chased
    glm::vec3 startPos{0.0f};
    bool isPatrolCompleted = false; // false: walking to patrolPos; true: back to startPos
    BotState botState = BotState::Idle;
    float rotation = 0; // current heading, degrees of yaw (0 = +z, 90 = +x)
    Ref<CharAnimator> animator;

    // The robbed character, and every character when the thief reaches the finish.
    void Angry();
    // Starts chasing `chasedObject`: 0.5 … 0.7 s after a theft, or when a cop's cone sees him.
    void ChaseTo(GameObject& chasedObject, ChaseCause cause = ChaseCause::Theft);
    void SetState(BotState state) { botState = state; }

    // The yaw in degrees, in [0, 360), from this character toward `targetPos` on the ground.
    float GetDirection(const glm::vec3& targetPos) const;

protected:
    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider& other) override;

private:
    static constexpr float CHASE_SPEED_MIN = 4.25f;
    static constexpr float CHASE_SPEED_MAX = 5.25f;
    static constexpr float PATROL_SPEED_MIN = 0.8f;
    static constexpr float PATROL_SPEED_MAX = 1.5f;
    // How fast the body turns toward its heading, per second of step.
    static constexpr float TURN_RATE = 20.0f;
    // A patroller turns back this close to the end of its leg.
    static constexpr float PATROL_ARRIVE_DISTANCE = 0.2f;
    static constexpr float FALL_RECOVERY_SECONDS = 2.0f;
    // Above this draw a falling chaser cries out.
    static constexpr float FALL_SHOUT_CHANCE_ABOVE = 0.75f;
    static constexpr int FALL_SHOUT_FIRST = 2;
    static constexpr int FALL_SHOUT_END = 6; // one past the last "Stolen" sound

    void ActState();
    void Fall();
    // Chase while the level runs; after a win or a death, what the others do then.
    BotState StateAfterFall() const;
    // The level is being played (also when there is no session controller at all).
    bool LevelInPlay() const;
    void Steer(float heading, float speed);
    void TraceStateChange();
    // Every request of a bot: no level, active, no interrupt, not randomized, base layer.
    void Animate(AnimationType type);
    void PlayShout(int number);

    BotState tracedState = BotState::Idle;
};
