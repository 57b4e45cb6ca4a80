#include "core/GameComponents.h"
#include "platform/scene/ComponentRegistry.h"

void RegisterPlayerComponents() {
    [[maybe_unused]] auto& r = ComponentRegistry::Instance();
}
