/*
 * Registers the three animation asset kinds, then enters the Animator component under the name
 * that looks it up.
 */
#include "platform/anim/AnimComponents.h"

#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/Avatar.h"
#include "platform/scene/ComponentRegistry.h"

void RegisterAnimComponents() {
    AnimationClip::RegisterKind();
    AnimatorController::RegisterKind();
    Avatar::RegisterKind();
    ComponentRegistry::Instance().Register<Animator>("Animator");
}
