#include "player/CharAnimator.h"

#include "core/AnimationManager.h"
#include "core/RootManager.h"
#include "platform/anim/Animator.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include <string>

namespace {
// Inclusive ranges of the variants, as the state machines offer them.
constexpr int WALK_VARIANTS = 4;
constexpr int IDLE_VARIANTS = 7;
constexpr int ANGRY_VARIANTS = 2;
constexpr int DANCE_VARIANTS = 4;
} // namespace

void CharAnimator::Awake() {
    Animator* a = GetGameObject().GetComponent<Animator>();
    if (!a) a = GetGameObject().GetComponentInChildren<Animator>(true);
    animator = Ref<Animator>(a);
    SetUp();
}

void CharAnimator::Start() {
    LoadManagers();
}

void CharAnimator::SetUp() {
    // Each character keeps one variant of each for life, drawn in this order.
    Random& random = GetScene().GetRandom();
    walkVariant = random.Range(1, WALK_VARIANTS + 1);
    idleVariant = random.Range(1, IDLE_VARIANTS + 1);
    angryVariant = random.Range(1, ANGRY_VARIANTS + 1);
    danceVariant = random.Range(1, DANCE_VARIANTS + 1);

    RegisterAnimation(AnimationType::Idle, AnimationModel("Idle", false, false, false));
    RegisterAnimation(AnimationType::Run, AnimationModel("Running", false, false, false));
    RegisterAnimation(AnimationType::Death, AnimationModel("Death1", false, false, false));
    RegisterAnimation(AnimationType::Dance,
                      AnimationModel("Dance" + std::to_string(danceVariant), false, false, false));
    RegisterAnimation(AnimationType::RightHand, AnimationModel("RightHand", false, false, true));
    RegisterAnimation(AnimationType::LeftHand, AnimationModel("LeftHand", false, false, true));
    RegisterAnimation(AnimationType::Walk, AnimationModel("Walk" + std::to_string(walkVariant), false, false, false));
    RegisterAnimation(AnimationType::Angry,
                      AnimationModel("Angry" + std::to_string(angryVariant), false, false, false));
    RegisterAnimation(AnimationType::IdleBot,
                      AnimationModel("IdleBot" + std::to_string(idleVariant), false, false, false));
    RegisterAnimation(AnimationType::Stumble, AnimationModel("Stumble", false, false, false));
    RegisterAnimation(AnimationType::Stumble2, AnimationModel("Stumble2", false, false, false));
    RegisterAnimation(AnimationType::SlowWalk, AnimationModel("SlowWalk", false, false, false));
    RegisterAnimation(AnimationType::Fall, AnimationModel("Fall", false, false, false));
}

void CharAnimator::RegisterAnimation(AnimationType type, const AnimationModel& model) {
    animations.insert_or_assign(type, model);
}

void CharAnimator::SetAnimation(AnimationType animationType, int level, bool active, bool interrupt, bool isRandomized,
                                int layerIndex) {
    // 1. Nothing to drive, or nothing registered under that type.
    Animator* a = animator.TryGet();
    const auto requested = animations.find(animationType);
    if (!a || requested == animations.end()) return;
    const AnimationModel& next = requested->second;
    const auto currentIt = animations.find(currentAnimationType);
    const AnimationModel* current = currentIt == animations.end() ? nullptr : &currentIt->second;

    // 2. A non-interruptible animation holds unless the request insists.
    if (current && current->isNoninterruptable && !interrupt) return;

    // 3. Repeats of a running trigger do not restart it; anything else clears the old trigger.
    if ((!current || !current->IsState()) && !next.IsState()) {
        if (animationType == currentAnimationType && !next.shouldResetWhenTriggeredAgain) return;
        if (current) a->ResetTrigger(current->AnimName());
    }

    // 4. The request is accepted.
    currentAnimationType = animationType;

    // 5. Parameters take a bool (no level) or an integer.
    if (next.IsState()) {
        if (level == -1)
            a->SetBool(next.AnimName(), active);
        else
            a->SetInteger(next.AnimName(), level);
        return;
    }

    // 6. A randomized request starts the state itself somewhere in its clip.
    if (isRandomized) {
        a->Play(next.AnimName(), layerIndex, GetScene().GetRandom().Range(0.0f, 1.0f));
        return;
    }

    // 7. Hand layers blend in at once and fade out 0.75 s after the latest layered request.
    if (layerIndex != 0) {
        a->SetLayerWeight(layerIndex, 1);
        animManager->StopCall(HAND_FADE_TAG);
        Ref<Animator> target = animator;
        animManager->CallAfter(
            [target, layerIndex] {
                if (Animator* an = target.TryGet()) an->SetLayerWeight(layerIndex, 0);
            },
            HAND_FADE_DELAY, HAND_FADE_TAG);
    }

    // 8. Fire the trigger.
    a->SetTrigger(next.AnimName());
}
