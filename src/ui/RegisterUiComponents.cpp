/*
 * Ties string names to the UI's component classes and to three methods that can be called by name.
 * It only fills the two shared registries; no component is created here.
 */
#include "core/GameComponents.h"
#include "core/GameplayManager.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/UiMethodRegistry.h"
#include "ui/CellRarityTint.h"
#include "ui/CoinPositioner.h"
#include "ui/ConfettiShower.h"
#include "ui/EndLevelUIController.h"
#include "ui/GUIManager.h"
#include "ui/ItemHolderController.h"
#include "ui/MultiplierZoneFocus.h"
#include "ui/PopUpController.h"
#include "ui/ShopUIController.h"
#include "ui/TapTapController.h"
#include "ui/UISafeArea.h"
#include "ui/UITransition.h"

// A lookup by name can find these entries only after this has run, so it has to come before
// anything that asks for them. GameplayManager has just its method added here, not its class.
void RegisterUiComponents() {
    // Each key below is spelled like its class, but it is a separate string: renaming a class does
    // not change the key, and data that uses the name depends on the key.
    auto& r = ComponentRegistry::Instance();
    r.Register<GUIManager>("GUIManager");
    r.Register<ConfettiShower>("ConfettiShower");
    r.Register<EndLevelUIController>("EndLevelUIController");
    r.Register<MultiplierZoneFocus>("MultiplierZoneFocus");
    r.Register<CellRarityTint>("CellRarityTint");
    r.Register<ShopUIController>("ShopUIController");
    r.Register<ItemHolderController>("ItemHolderController");
    r.Register<PopUpController>("PopUpController");
    r.Register<CoinPositioner>("CoinPositioner");
    r.Register<UITransition>("UITransition");
    r.Register<UISafeArea>("UISafeArea");
    r.Register<TapTapController>("TapTapController");
    // The shop screen's close button.
    UiMethodRegistry::Instance().Add<ShopUIController>("ShopUIController", "CloseShop", &ShopUIController::CloseShop);
    // The end screen's rewarded button.
    UiMethodRegistry::Instance().Add<EndLevelUIController>("EndLevelUIController", "RewardedButtonOnClick",
                                                           &EndLevelUIController::RewardedButtonOnClick);
    // The main menu's full-screen start control.
    UiMethodRegistry::Instance().Add<GameplayManager>("GameplayManager", "StartGame", &GameplayManager::StartGame);
}
