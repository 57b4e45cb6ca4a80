#include "platform/PlatformComponents.h"

#include "platform/resources/Template.h"

void RegisterPlatformComponents() {
    Template::RegisterKind();
}
