#include "core/GameComponents.h"
#include "platform/scene/ComponentRegistry.h"

void RegisterNameComponents() {
    [[maybe_unused]] auto& r = ComponentRegistry::Instance();
}
