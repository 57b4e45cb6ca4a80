/*
 * Binds the name behaviours to the strings under which the component registry holds them, matching
 * their class names.
 */
#include "core/GameComponents.h"
#include "platform/scene/ComponentRegistry.h"
#include "world/names/NameController.h"
#include "world/names/NameTagVisibility.h"

void RegisterNameComponents() {
    auto& r = ComponentRegistry::Instance();
    r.Register<NameController>("NameController");
    r.Register<NameTagVisibility>("NameTagVisibility");
}
