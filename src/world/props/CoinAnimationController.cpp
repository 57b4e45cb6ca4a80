/*
 * Starts each coin's animation at a random normalized time; 0.25 begins a quarter through the
 * cycle.
 */
#include "world/props/CoinAnimationController.h"

#include "platform/anim/Animator.h"
#include "platform/scene/Scene.h"

void CoinAnimationController::Start() {
    const Ref<Animator> animator(GetGameObject().GetComponent<Animator>());
    animator->Play(STATE_NAME, -1, GetScene().GetRandom().Range(0.0f, 1.0f));
}
