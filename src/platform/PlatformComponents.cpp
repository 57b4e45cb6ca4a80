#include "platform/PlatformComponents.h"

#include "platform/resources/Template.h"
#include "platform/ui/UiToolkitComponents.h"

void RegisterPlatformComponents() {
    Template::RegisterKind();
    RegisterUiToolkitComponents();
}
