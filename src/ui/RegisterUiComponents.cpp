#include "core/GameComponents.h"
#include "platform/scene/ComponentRegistry.h"
#include "ui/GUIManager.h"

void RegisterUiComponents() {
    auto& r = ComponentRegistry::Instance();
    r.Register<GUIManager>("GUIManager");
}
