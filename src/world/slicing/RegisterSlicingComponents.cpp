#include "core/GameComponents.h"
#include "platform/scene/ComponentRegistry.h"

void RegisterSlicingComponents() {
    [[maybe_unused]] auto& r = ComponentRegistry::Instance();
}
