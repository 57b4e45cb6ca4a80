/*
 * Leaves fading footprints when a muddy player's feet touch the ground. RegisterEvents ties the
 * FeetTouch animation event to the method, Start finds the movement component and the feet, and
 * each event then places one print.
 */
#include "player/AnimationEventController.h"

#include "core/GameplayManager.h"
#include "core/TransformExtensions.h"
#include "platform/anim/AnimationEvents.h"
#include "platform/render/Renderer.h"
#include "platform/resources/Template.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tweens.h"
#include "player/CharMovement.h"

void AnimationEventController::RegisterEvents() {
    AnimationEvents::Register<AnimationEventController>(
        "FeetTouch", [](AnimationEventController& c, int foot) { c.FeetTouch(foot); });
}

void AnimationEventController::Start() {
    LoadManagers();
    if (isPlayer) movement = Ref<CharMovement>(GetGameObject().GetComponentInParent<CharMovement>());
    // Feet built by the character kit on wake-up cannot be bound in the template: they are its bones.
    if (!leftF) leftF = Ref<GameObject>(TransformExtensions::FindObjectWithName(GetGameObject(), LEFT_FOOT_BONE));
    // A foot that is already bound is kept; the search by bone name only fills an empty one.
    if (!rightF) rightF = Ref<GameObject>(TransformExtensions::FindObjectWithName(GetGameObject(), RIGHT_FOOT_BONE));
}

void AnimationEventController::FeetTouch(int foot) {
    // The isPlayer test must come first, since Start sets movement only for the player.
    if (!isPlayer || !movement->isMuddy) return;
    const Template& print = *gameplayManager->prefabs.at("fPrefab");
    // Any value other than LEFT_FOOT counts as the right foot.
    const glm::vec3 at = (foot == LEFT_FOOT ? leftF : rightF)->GetTransform().GetPosition();
    Scene& scene = GetScene();
    GameObject& copy = scene.Instantiate(print, at, glm::quat(1, 0, 0, 0));
    if (Renderer* renderer = copy.GetComponentInChildren<Renderer>(true))
        Tweens::Color(renderer->GetMaterial(), PRINT_FADED_COLOR, PRINT_FADE_SECONDS);
    // Removal is timed separately from the fade, so a lifetime shorter than the fade would cut it
    // off.
    scene.Destroy(copy, PRINT_LIFETIME);
}
