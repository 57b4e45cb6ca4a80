#include "core/GameComponents.h"
#include "platform/scene/ComponentRegistry.h"

void RegisterPropComponents() {
    [[maybe_unused]] auto& r = ComponentRegistry::Instance();
}
