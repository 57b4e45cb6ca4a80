/*
 * Registers the shop and offer managers by name in the shared component registry.
 */
#include "core/GameComponents.h"
#include "economy/BestAdManager.h"
#include "economy/ShopManager.h"
#include "platform/scene/ComponentRegistry.h"

void RegisterEconomyComponents() {
    auto& r = ComponentRegistry::Instance();
    r.Register<ShopManager>("ShopManager");
    r.Register<BestAdManager>("BestAdManager");
}
