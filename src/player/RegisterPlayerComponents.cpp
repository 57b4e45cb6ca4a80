/*
 * Enters eight player components in the shared registry, each under a string equal to its class
 * name, then lets AnimationEventController register its events.
 */
#include "core/GameComponents.h"
#include "platform/scene/ComponentRegistry.h"
#include "player/AnimationEventController.h"
#include "player/CharAnimator.h"
#include "player/CharEquipment.h"
#include "player/CharInteractor.h"
#include "player/CharMovement.h"
#include "player/CharSilhouette.h"
#include "player/CharTrapDeath.h"
#include "player/ProgressController.h"

void RegisterPlayerComponents() {
    [[maybe_unused]] auto& r = ComponentRegistry::Instance();
    // The string is separate from the type: renaming a class does not change the name it is
    // registered under.
    r.Register<CharAnimator>("CharAnimator");
    r.Register<CharMovement>("CharMovement");
    r.Register<CharInteractor>("CharInteractor");
    r.Register<ProgressController>("ProgressController");
    r.Register<CharEquipment>("CharEquipment");
    r.Register<CharTrapDeath>("CharTrapDeath");
    r.Register<CharSilhouette>("CharSilhouette");
    r.Register<AnimationEventController>("AnimationEventController");
    AnimationEventController::RegisterEvents();
}
