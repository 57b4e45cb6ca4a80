/*
 * Binds five component types to string names in the shared registry, then calls three further
 * functions for the slicing, prop and name groups. The string is given separately from the C++
 * type.
 */
#include "core/GameComponents.h"
#include "platform/scene/ComponentRegistry.h"
#include "world/Bot.h"
#include "world/FieldOfView.h"
#include "world/PeopleController.h"
#include "world/SpottedAlert.h"
#include "world/props/Knockdown.h"

void RegisterWorldComponents() {
    [[maybe_unused]] auto& r = ComponentRegistry::Instance();
    r.Register<Bot>("Bot");
    r.Register<FieldOfView>("FieldOfView");
    r.Register<PeopleController>("PeopleController");
    r.Register<Knockdown>("Knockdown");
    r.Register<SpottedAlert>("SpottedAlert");
    RegisterSlicingComponents();
    RegisterPropComponents();
    RegisterNameComponents();
}
