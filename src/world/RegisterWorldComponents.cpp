#include "core/GameComponents.h"
#include "platform/scene/ComponentRegistry.h"
#include "world/Bot.h"
#include "world/FieldOfView.h"
#include "world/PeopleController.h"

void RegisterWorldComponents() {
    [[maybe_unused]] auto& r = ComponentRegistry::Instance();
    r.Register<Bot>("Bot");
    r.Register<FieldOfView>("FieldOfView");
    r.Register<PeopleController>("PeopleController");
    RegisterSlicingComponents();
    RegisterPropComponents();
    RegisterNameComponents();
}
