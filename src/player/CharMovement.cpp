/*
 * Runs the thief forward, steers him by finger drag and keeps his speed and hit points. Update
 * samples the pointer into touchStartPosition and touchPosition; FixedUpdate turns their
 * difference into a body velocity, a lean and an edge correction, as the game state allows.
 * CharInteractor reports obstacles through Stumble, which slows him and takes a point through
 * GetHit, and oil through StartSlow and StopSlow. These share moveSpeed with Move, so a change of
 * speed shows at the next physics step.
 */
#include "player/CharMovement.h"

#include "audio/AudioManager.h"
#include "core/AnimationManager.h"
#include "core/GameplayManager.h"
#include "core/TransformExtensions.h"
#include "platform/core/NumberFormat.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tweens.h"
#include "platform/window/Screen.h"
#include "player/CharAnimator.h"
#include "player/CharInteractor.h"
#include <algorithm>
#include <nlohmann/json.hpp>

void CharMovement::Start() {
    LoadManagers();
    groundHits.reserve(GROUND_HIT_ROOM); // the fall test runs every step
    GameObject& self = GetGameObject();
    rigidbody = Ref<Rigidbody>(self.GetComponent<Rigidbody>());
    animator = Ref<CharAnimator>(self.GetComponent<CharAnimator>());
    CharInteractor* found = self.GetComponent<CharInteractor>();
    if (!found) found = self.GetComponentInChildren<CharInteractor>(true);
    interactor = Ref<CharInteractor>(found);
    moveSpeed = speedDefault;
    // One hit point per child of charHpObj; GetHit looks the bars up by number, so they must be
    // named HpBar1 up to that count.
    charHp = charHpObj->GetTransform().ChildCount();
}

void CharMovement::Update() {
    isTouching = ProcessTouch();
}

// On the frame of a press both positions end up at the pointer, so the drag starts from zero and
// the thief does not jump sideways.
bool CharMovement::ProcessTouch() {
    const glm::vec2 pointer = Input::PointerPosition();
    if (Input::GetPointerDown()) touchPosition = pointer;
    if (Input::GetPointerUp()) {
        if (gameplayManager->gameState == GameState::InGame) {
            // Zeroing both makes the drag zero, so Move stops steering and the lean eases back to
            // straight.
            touchStartPosition = glm::vec2(0.0f);
            touchPosition = glm::vec2(0.0f);
        }
        return false;
    }
    if (!Input::GetPointer()) return false;
    // A position at the origin stands for no touch, so a held pointer is ignored until the next
    // press.
    if (glm::dot(touchPosition, touchPosition) < NO_TOUCH_EPSILON) return false;
    // Steering follows the finger's movement since the previous frame, not its distance from the press.
    touchStartPosition = touchPosition;
    touchPosition = pointer;
    return true;
}

void CharMovement::FixedUpdate() {
    const GameState state = gameplayManager->gameState;
    // The bonus run goes straight ahead at a fixed speed: drag, edges and gravity play no part.
    if (state == GameState::Bonus) {
        velocity = {0, 0, BONUS_RUN_SPEED};
        rigidbody->SetVelocity(velocity);
        return;
    }
    if (state != GameState::InGame) return;
    Move();
    if (GetTransform().GetPosition().y < FALL_DEATH_Y) gameplayManager->Die(DeathCause::Fall);
}

// Runs once per physics step. A drag of 54 pixels on a screen 1080 wide gives d = 5, which both
// the sideways speed and the lean scale from.
void CharMovement::Move() {
    Transform& t = GetTransform();
    const float dt = GetScene().Clock().fixedDeltaTime;

    // 1. Drag in percent of the screen width, so a swipe steers alike on every screen.
    const float d = (touchPosition.x - touchStartPosition.x) * 100.0f / static_cast<float>(Screen::Width());
    // 2. Forward.
    velocity.z = moveSpeed;
    // 3. Sideways.
    if (isTouching) {
        velocity.x = std::clamp(d * steerSpeed, -SIDEWAYS_CAP, SIDEWAYS_CAP);
        // A running stumble must not be replaced. Otherwise asking at every step is harmless,
        // since SetAnimation drops a repeat of the current Run or SlowWalk.
        if (!isStumble)
            animator->SetAnimation(isMuddy ? AnimationType::SlowWalk : AnimationType::Run, -1, true, false, false, 0);
    } else {
        velocity.x = 0;
    }
    // 4. Street edges: no further out, and a pull back toward the edge.
    const glm::vec3 position = t.GetPosition();
    float targetX = position.x;
    if (position.x < -platformRadius) {
        targetX = -platformRadius;
        // Only the outward drag is cancelled; he can still steer back in.
        if (d < 0) velocity.x = 0;
    } else if (position.x > platformRadius) {
        targetX = platformRadius;
        if (d > 0) velocity.x = 0;
    }
    // 5. His own gravity, only where there is no street under him.
    velocity.y = IsFalling() ? velocity.y - gravity : 0;
    // 6. Lean into the turn.
    const float yaw = std::clamp(d * tiltAmount, -MAX_TURN, MAX_TURN);
    const glm::quat turn = Transform::EulerToQuat({0, yaw, 0});
    // The clamp keeps a long step from turning past the target yaw.
    t.SetRotation(glm::slerp(t.GetRotation(), turn, std::clamp(dt * TURN_RATE, 0.0f, 1.0f)));
    // 7. The body's velocity.
    rigidbody->SetVelocity({velocity.x, velocity.y, moveSpeed});
    // 8. Pull a thief who crossed the edge back onto the street.
    if (targetX != position.x) {
        // Covers a fraction of the overshoot per step: with the edge at 4, x = 5 and k = 0.1 he
        // moves to 4.9. At k = 1 he lands on the edge, never beyond it.
        const float k = std::clamp(dt * EDGE_PULL_RATE, 0.0f, 1.0f);
        t.SetPosition({position.x + (targetX - position.x) * k, position.y, position.z});
    }
}

// Takes all hits, not just the nearest, because another collider may lie between him and the
// street. While this is true, Move lowers the vertical speed by gravity at each step; the first
// false sets it back to 0.
bool CharMovement::IsFalling() {
    Physics::RaycastAll(GetTransform().GetPosition(), {0, -1, 0}, FALL_RAY_LENGTH, Physics::ALL_LAYERS, groundHits);
    for (const RaycastHit& hit : groundHits)
        if (hit.collider && hit.collider->CompareTag("Platform")) return false;
    return true;
}

void CharMovement::GetHit() {
    // A dead thief has nothing left to lose.
    if (charHp <= 0) return;
    // Looked up before the decrement, so bars go from the highest down: with 3 points the first
    // hit spends HpBar3 and the third HpBar1.
    GameObject* bar = TransformExtensions::FindObjectWithName(*charHpObj, "HpBar" + NumberFormat::Plain(charHp));
    if (bar) {
        // The bar flashes red, then stays dim.
        if (SpriteRenderer* sprite = bar->GetComponent<SpriteRenderer>()) {
            sprite->color = BAR_HIT_COLOR;
            Tweens::To([sprite] { return sprite->color; }, [sprite](glm::vec4 c) { sprite->color = c; },
                       BAR_SPENT_COLOR, BAR_FADE_SECONDS)
                .SetTarget(*sprite);
        }
    }
    --charHp;
    Trace& trace = GetScene().GetTrace();
    if (trace.Enabled()) trace.Event("hit", {{"hp", charHp}});
    gameplayManager->HapticImpact();
    gameplayManager->PunchCamera(HIT_PUNCH, HIT_PUNCH_SECONDS);
    if (charHp == 0) {
        // On the last point the marker and the final bar are hidden outright instead of being left
        // dim.
        interactor->area->GetGameObject().SetActive(false);
        if (bar) bar->SetActive(false);
        gameplayManager->Die(DeathCause::HitPoints);
    }
}

void CharMovement::Stumble() {
    // Obstacles met during a stumble cost neither speed nor a further point.
    if (isStumble || !gameplayManager->InPlay()) return;
    isStumble = true;
    moveSpeed *= STUMBLE_SLOWDOWN;
    GetScene().GetTrace().Event("stumble");
    // The delayed call holds a Ref, since the thief may be gone when it runs.
    Ref<CharMovement> self(this);
    animManager->CallAfter(
        [self] {
            if (CharMovement* m = self.TryGet()) {
                m->isStumble = false;
                m->moveSpeed = speedDefault;
            }
        },
        STUMBLE_RECOVERY_SECONDS);
    GetHit();
    // The hit that takes his last point has started the death animation: the stumble must not
    // replace it.
    if (gameplayManager->InPlay()) animator->SetAnimation(AnimationType::Stumble, -1, true, false, false, 0);
}

// While isMuddy is set, Move asks for SlowWalk instead of Run.
void CharMovement::StartSlow() {
    audioManager->PlaySfx("Muddy", 1, false, 0.5f);
    isMuddy = true;
    moveSpeed *= MUD_SLOWDOWN;
    TraceMud();
}

// The speed is set, not divided back, so one call undoes any number of slowdowns.
void CharMovement::StopSlow() {
    audioManager->StopSfx("Muddy");
    isMuddy = false;
    moveSpeed = speedDefault;
    TraceMud();
}

// Checks Enabled first, so no event data is built when tracing is off.
void CharMovement::TraceMud() {
    Trace& trace = GetScene().GetTrace();
    if (trace.Enabled()) trace.Event("mud", {{"on", isMuddy}});
}
