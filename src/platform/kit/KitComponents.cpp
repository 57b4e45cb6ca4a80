/*
 * One call registers both asset kinds, recipes and garments, and then the component under the name
 * scenes give it.
 */
#include "platform/kit/KitComponents.h"

#include "platform/kit/CharacterCustomization.h"
#include "platform/kit/CharacterRecipe.h"
#include "platform/kit/Garments.h"
#include "platform/scene/ComponentRegistry.h"

void RegisterKitComponents() {
    CharacterRecipe::RegisterKind();
    Garments::RegisterKind();
    ComponentRegistry::Instance().Register<CharacterCustomization>("CharacterCustomization");
}
