#include "platform/kit/KitComponents.h"

#include "platform/kit/CharacterCustomization.h"
#include "platform/kit/CharacterRecipe.h"
#include "platform/scene/ComponentRegistry.h"

void RegisterKitComponents() {
    CharacterRecipe::RegisterKind();
    ComponentRegistry::Instance().Register<CharacterCustomization>("CharacterCustomization");
}
