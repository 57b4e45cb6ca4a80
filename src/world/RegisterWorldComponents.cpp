#include "core/GameComponents.h"
#include "platform/scene/ComponentRegistry.h"

void RegisterWorldComponents() {
    [[maybe_unused]] auto& r = ComponentRegistry::Instance();
}
