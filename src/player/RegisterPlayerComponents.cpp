#include "core/GameComponents.h"
#include "platform/scene/ComponentRegistry.h"
#include "player/CharAnimator.h"

void RegisterPlayerComponents() {
    [[maybe_unused]] auto& r = ComponentRegistry::Instance();
    r.Register<CharAnimator>("CharAnimator");
}
