/*
 * Drives a street character as a state machine over botState. Each physics step first traces a
 * state written from outside, then ActState steers and animates for the current state. ChaseTo and
 * Fall change the state from events, and a delayed callback ends the fall. The first chasing step
 * sets isChasing, which later decides whether the character can slip on oil and whether it dances
 * at a win.
 */
#include "world/Bot.h"

#include "audio/AudioManager.h"
#include "core/AnimationManager.h"
#include "core/GameplayManager.h"
#include "core/RootManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Scene.h"
#include "player/CharAnimator.h"
#include "world/SpottedAlert.h"
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

namespace {
glm::quat YawRotation(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
}

// Normalised linear interpolation along the shorter way round.
glm::quat Nlerp(glm::quat from, const glm::quat& to, float t) {
    // A quaternion and its negative are the same rotation; a negative dot product means the blend
    // would take the long way round, so one end is flipped.
    if (glm::dot(from, to) < 0) from = -from;
    return glm::normalize(from * (1 - t) + to * t);
}
} // namespace

void Bot::Start() {
    rigidbody = GetGameObject().GetComponent<Rigidbody>();
    animator = GetGameObject().GetComponent<CharAnimator>();
    startPos = GetTransform().GetPosition();
    Random& random = GetScene().GetRandom();
    chaseSpeed = random.Range(CHASE_SPEED_MIN, CHASE_SPEED_MAX);
    patrolSpeed = random.Range(PATROL_SPEED_MIN, PATROL_SPEED_MAX);
    // The state given at creation is the starting point of the trace, not a change.
    tracedState = botState;
    Animate(AnimationType::IdleBot);
}

void Bot::FixedUpdate() {
    TraceStateChange();
    ActState();
}

void Bot::Angry() {
    Animate(AnimationType::Angry);
}

void Bot::Animate(AnimationType type) {
    animator->SetAnimation(type, -1, true, false, false, 0);
}

void Bot::ChaseTo(GameObject& chasedObject, ChaseCause cause) {
    // A theft's late chase or a cone that sees him after the win or the death starts nothing.
    if (!LevelInPlay()) return;
    // A cone or a theft may report the same target again during a chase; the trace event and the
    // alert then stay single.
    const bool alreadyChasing = botState == BotState::Chase && targetObject == &chasedObject;
    botState = BotState::Chase;
    targetObject = Ref<GameObject>(chasedObject);
    if (alreadyChasing) return;
    // Traced here rather than at the next physics step, so the state change precedes the chase
    // event in the trace.
    TraceStateChange();
    Trace& trace = GetScene().GetTrace();
    if (trace.Enabled())
        trace.Event("chase",
                    {{"bot", GetGameObject().name}, {"cause", cause == ChaseCause::Sight ? "sight" : "theft"}});
    if (cause == ChaseCause::Sight)
        if (SpottedAlert* alert = GetGameObject().GetComponent<SpottedAlert>()) alert->Spot();
}

float Bot::GetDirection(const glm::vec3& targetPos) const {
    const glm::vec3 pos = GetTransform().GetPosition();
    // With x before z the angle is measured from +z toward +x: a target at dx = -1, dz = 0 gives
    // -90, returned as 270.
    const float degrees = glm::degrees(std::atan2(targetPos.x - pos.x, targetPos.z - pos.z));
    // A hair left of straight ahead gives 360 - epsilon, which rounds to 360 and reduces to 0.
    return std::fmod(360.0f + degrees, 360.0f);
}

void Bot::Steer(float heading, float speed) {
    rotation = heading;
    Transform& transform = GetTransform();
    // With a step of 0.02 s this is 0.4 of the remaining turn; from 0.05 s upward the clamp makes
    // the body reach its heading in one step instead of overshooting.
    const float t = std::clamp(GetScene().Clock().fixedDeltaTime * TURN_RATE, 0.0f, 1.0f);
    transform.SetRotation(Nlerp(transform.GetRotation(), YawRotation(heading), t));
    const float radians = glm::radians(heading);
    // The velocity takes the new heading at once while the body's turn lags behind it. The
    // vertical part is set to zero in each steered step.
    rigidbody->SetVelocity(glm::vec3(std::sin(radians) * speed, 0, std::cos(radians) * speed));
}

void Bot::ActState() {
    switch (botState) {
    case BotState::Chase: {
        GameObject* target = targetObject.TryGet();
        if (!target) return;
        isChasing = true;
        Steer(GetDirection(target->GetTransform().GetPosition()), chaseSpeed);
        Animate(AnimationType::Run);
        break;
    }
    case BotState::Patrol: {
        const glm::vec3 goal = isPatrolCompleted ? startPos : patrolPos;
        const float heading = GetDirection(goal);
        Animate(AnimationType::Walk);
        Steer(heading, patrolSpeed);
        const glm::vec3 pos = GetTransform().GetPosition();
        // The character's height is replaced by the goal's, so a difference in ground level cannot
        // keep a patroller from arriving.
        if (glm::distance(glm::vec3(pos.x, goal.y, pos.z), goal) < PATROL_ARRIVE_DISTANCE)
            isPatrolCompleted = !isPatrolCompleted;
        break;
    }
    case BotState::Win: {
        // Characters that never spent a step chasing do not join the dance.
        if (!isChasing) return;
        Animate(AnimationType::Dance);
        if (GameObject* target = targetObject.TryGet()) GetTransform().LookAt(target->GetTransform().GetPosition());
        break;
    }
    // No steering here: the velocity last set by Steer is left to the physics, and the animation
    // stays with whoever started it.
    case BotState::Idle:
    case BotState::Fall:
    case BotState::Lose: break;
    }
}

void Bot::OnTriggerEnter(Collider& other) {
    GameObject& object = other.GetGameObject();
    // Entering the same volume again is ignored until a different one has been entered, so several
    // colliders of this body or repeated contacts count once.
    if (activeTriggerObject == &object) return;
    if (object.CompareTag("Oil")) Fall();
    activeTriggerObject = Ref<GameObject>(object);
}

void Bot::Fall() {
    if (!isChasing || fell) return;
    botState = BotState::Fall;
    fell = true;
    TraceStateChange();
    Animate(AnimationType::Fall);
    // For an even draw from 0 to 1 this is about one fall in four. The range ends before 6, so the
    // sound is one of Stolen2 to Stolen5.
    if (GetScene().GetRandom().Value() > FALL_SHOUT_CHANCE_ABOVE) {
        const int shout = GetScene().GetRandom().Range(FALL_SHOUT_FIRST, FALL_SHOUT_END);
        PlayShout(shout);
    }
    // Back on its feet it chases again, unless the level ended meanwhile (or in the same step):
    // then it joins the others, angry at a win, dancing over a dead thief.
    Ref<Bot> self(this);
    // The character may be destroyed within the two seconds, so the callback holds a reference it
    // can test instead of a bare pointer. The state is worked out when the callback runs and
    // replaces whatever was written to botState during the fall.
    auto recover = [self] {
        if (Bot* bot = self.TryGet()) {
            bot->botState = bot->StateAfterFall();
            bot->fell = false;
            bot->TraceStateChange();
            // ActState plays nothing for Lose, so the animation has to be started here; Chase and
            // Win get theirs at the next physics step.
            if (bot->botState == BotState::Lose) bot->Angry();
        }
    };
    RootManager::animManager->CallAfter(recover, FALL_RECOVERY_SECONDS);
}

bool Bot::LevelInPlay() const {
    const GameplayManager* gameplay = RootManager::gameplayManager;
    return !gameplay || gameplay->InPlay();
}

BotState Bot::StateAfterFall() const {
    if (const GameplayManager* gameplay = RootManager::gameplayManager) {
        if (gameplay->gameState == GameState::Bonus) return BotState::Lose;
        if (gameplay->gameState == GameState::DeadStage) return BotState::Win;
    }
    return BotState::Chase;
}

void Bot::PlayShout(int number) {
    if (AudioManager* audio = RootManager::audioManager)
        audio->PlaySfx("Stolen" + std::to_string(number), 1, false, 0.5f);
}

void Bot::TraceStateChange() {
    if (botState == tracedState) return;
    Trace& trace = GetScene().GetTrace();
    if (trace.Enabled())
        trace.Event(
            "bot_state",
            {{"bot", GetGameObject().name}, {"from", BotStateName(tracedState)}, {"to", BotStateName(botState)}});
    // Updated even while tracing is off, so switching it on later does not report an old change.
    tracedState = botState;
}
