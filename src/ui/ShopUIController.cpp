/*
 * Runs the shop screen: two tabs, a grid of cells for the chosen tab, and the coin label. OpenShop
 * rebuilds the grid, and is reached from Start, from a tab click and from a catalogue change. A
 * change to a single item goes straight to its cell, found by uid in shopButtons. The screen
 * listens to the shop from Awake until CloseShop or OnDestroy.
 */
#include "ui/ShopUIController.h"

#include "audio/AudioManager.h"
#include "core/RootManager.h"
#include "economy/BestAdManager.h"
#include "economy/PlayerPreferences.h"
#include "economy/ShopManager.h"
#include "platform/core/GameError.h"
#include "platform/core/NumberFormat.h"
#include "platform/resources/Template.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/ItemHolderController.h"
#include <cmath>
#include <string>
#include <vector>

void ShopUIController::VisitFields(FieldVisitor& v) {
    v("itemHolderPrefab", itemHolderPrefab);
    v("shopTabButton", shopTabButton);
    v("itemGridContainer", itemGridContainer);
    v("tabButtonContainer", tabButtonContainer);
    v("shopCoinText", shopCoinText);
}

// The screen hears the shop's changes from the moment it exists, as the open screen.
void ShopUIController::Awake() {
    // LoadManagers runs only in Start, so the shop is taken from RootManager here. With no shop,
    // listenedShop is not set and there is nothing to remove later.
    if (ShopManager* shop = RootManager::shopManager) {
        listenedShop = Ref<ShopManager>(shop);
        // The callback holds a plain pointer to this screen, so it must be removed before the
        // screen is gone; the value kept in listener is what removes it.
        listener = shop->changed.AddListener([this](const ShopChange& change) { OnShopChanged(change); });
    }
}

// Every opening starts on the hats.
void ShopUIController::Start() {
    LoadManagers();
    OpenShop(ItemType::Hat, false);
}

// Covers a screen that is destroyed without CloseShop.
void ShopUIController::OnDestroy() {
    StopListening();
}

// May run twice, from CloseShop and then OnDestroy: the first call empties listenedShop, so the
// second removes nothing.
void ShopUIController::StopListening() {
    if (ShopManager* shop = listenedShop.TryGet()) shop->changed.RemoveListener(listener);
    listenedShop.Reset();
}

void ShopUIController::OnShopChanged(const ShopChange& change) {
    switch (change.kind) {
    // The tab is the one already shown, so without the refresh flag OpenShop would return early.
    case ShopChange::Kind::Catalogue: OpenShop(activeTab, true); return;
    case ShopChange::Kind::Item: UpdateCell(change.item); return;
    case ShopChange::Kind::Refused: TriggerCellNegativity(change.item); return;
    case ShopChange::Kind::Coins: CountCoinsTo(change.coins); return;
    }
}

// Rolls the coin label from the number it shows to the new total: "1,250" is read as 1250 and
// counts from there to, say, 1400.
void ShopUIController::CountCoinsTo(int to) {
    if (!shopCoinText) return;
    Text& label = *shopCoinText;
    // Read before the running count is completed below. Completing first would put that count's
    // end value in the label, and the new count would jump instead of going on from the number on
    // show.
    std::string shown = label.GetText();
    std::erase(shown, ',');
    // Stays 0 for an empty text or one that does not start with a digit.
    long long from = 0;
    for (char c : shown) {
        if (c < '0' || c > '9') break;
        from = from * 10 + (c - '0');
    }
    Tweens::Complete(label);
    Ref<Text> target(&label);
    Tweens::To([from] { return static_cast<float>(from); },
               [target](float value) {
                   // The label is held through a Ref and tested at each step, so a count that
                   // outlives it writes nothing.
                   if (target) target->SetText(NumberFormat::Grouped(std::round(value), 0));
               },
               static_cast<float>(to), COIN_COUNT_DURATION)
        .SetTarget(label);
}

// Shows a tab; isRefresh forces a rebuild of the one already open. With no tab selected, both tabs
// are dimmed and the grid is emptied but not filled.
void ShopUIController::OpenShop(std::optional<ItemType> selectedTab, bool isRefresh) {
    // 1. The tab already shown stays as it is.
    if (selectedTab == activeTab && !isRefresh) return;
    // 2. The menu's shop button hides behind the screen.
    if (shopManager && shopManager->shopButton) shopManager->shopButton->GetGameObject().SetActive(false);
    // 3. The coins.
    if (shopCoinText) shopCoinText->SetText(NumberFormat::Grouped(PlayerPreferences::Instance().GetCoins(), 0));
    // 4.
    activeTab = selectedTab;
    // 5. The tabs, hats first.
    if (!addedHatsTab) addedHatsTab = CreateTab("HATS", ItemType::Hat);
    // The Ref keeps the tab between calls, so switching tabs does not add another button.
    if (!addedSkinsTab) addedSkinsTab = CreateTab("SKINS", ItemType::Skin);
    // 6.
    TintTab(addedHatsTab.TryGet(), selectedTab == ItemType::Hat);
    TintTab(addedSkinsTab.TryGet(), selectedTab == ItemType::Skin);
    // 7. The grid is rebuilt from nothing.
    if (!itemGridContainer || !shopManager) return;
    Transform& grid = itemGridContainer->GetTransform();
    // Collected first, so that destroying the cells cannot disturb the walk over the grid's
    // children.
    std::vector<GameObject*> old;
    for (Transform* child : grid.Children())
        old.push_back(&child->GetGameObject());
    for (GameObject* child : old)
        GetScene().Destroy(*child);
    // 8. One cell per listed item; offer items only while an offer is ready.
    if (!selectedTab || !itemHolderPrefab) return;
    for (ItemType type : {ItemType::Hat, ItemType::Skin}) {
        for (const GameAvailableItem& record : shopManager->GetAvailableItemsFor(type)) {
            // The record's own type decides, not the list it came from.
            if (record.itemType != *selectedTab) continue;
            // A missing ad manager counts as no offer ready.
            if (record.itemSource == ItemSource::Rewarded && !(adManager && adManager->IsRewardedReady())) continue;
            GameObject& cell = GetScene().Instantiate(*itemHolderPrefab, &grid);
            ItemHolderController* holder = cell.GetComponent<ItemHolderController>();
            if (!holder) throw NullReferenceError("the shop cell template has no ItemHolderController");
            // Entries of a tab no longer shown are not erased here, so the lookups below test the
            // Ref as well as the key.
            shopButtons[record.itemUID] = Ref<ItemHolderController>(holder);
            holder->SetItemButton(record);
        }
    }
}

// Gives an empty Ref when the template or the container is missing; the next OpenShop that gets
// past its early return tries again.
Ref<Button> ShopUIController::CreateTab(const char* label, ItemType type) {
    if (!shopTabButton || !tabButtonContainer) return Ref<Button>();
    GameObject& tab = GetScene().Instantiate(*shopTabButton, &tabButtonContainer->GetTransform());
    Button* button = tab.GetComponentInChildren<Button>(true);
    if (!button) throw NullReferenceError("the shop tab template has no Button");
    if (Text* text = tab.GetComponentInChildren<Text>(true)) text->SetText(label);
    // Clicking the tab already shown still plays the sound, though OpenShop returns early.
    button->onClick.AddListener([this, type] {
        OpenShop(type, false);
        if (audioManager) audioManager->PlaySfx("Button", TAB_PITCH);
    });
    return Ref<Button>(button);
}

void ShopUIController::TintTab(Button* tab, bool selected) {
    if (!tab) return;
    if (Image* image = tab->GetGameObject().GetComponent<Image>())
        image->SetColor(glm::vec4(1, 1, 1, selected ? 1.0f : INACTIVE_TAB_ALPHA));
}

void ShopUIController::CloseShop() {
    // A closed screen hears no more changes, though it goes only at the end of the frame.
    StopListening();
    if (audioManager) audioManager->PlaySfx("Button", CLOSE_PITCH);
    if (shopManager) {
        // Emptied now because the screen object lasts until the end of the frame, and a refused
        // cell looks here for the coin label to flash.
        shopManager->activeUiController = Ref<ShopUIController>();
        if (shopManager->shopButton) shopManager->shopButton->GetGameObject().SetActive(true);
    }
    GetScene().Destroy(GetGameObject());
}

// Redraws one cell in place from the shop's current record. An item without a live cell is
// skipped; its record is read when its tab is next built.
void ShopUIController::UpdateCell(const ShopItem& item) {
    auto found = shopButtons.find(item.uid);
    if (found == shopButtons.end() || !found->second || !shopManager) return;
    found->second->UpdateCellWith(shopManager->GetItemInfo(item));
}

// Needs no shop manager test, since the cell makes its own.
void ShopUIController::TriggerCellNegativity(const ShopItem& item) {
    auto found = shopButtons.find(item.uid);
    if (found == shopButtons.end() || !found->second) return;
    found->second->TriggerNegativity();
}
