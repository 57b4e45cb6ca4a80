/*
 * Ties the catalogue of hats and skins to the player's saved items, and turns a click on an item
 * into an ad, a purchase or a change of what is worn. Awake publishes the manager and settles
 * types and prices; Start then adds the menu button and marks the owned entries. ShopItemClicked
 * sends a locked entry to a rewarded ad or to TryBuyItem, and an owned one straight to WearItem,
 * while a paid purchase passes through ItemBought first. Ownership is held both in the saved list
 * and in each entry's itemUnlocked flag, so a new item has to reach both. Screens learn the
 * results through the changed event.
 */
#include "economy/ShopManager.h"

#include "audio/AudioManager.h"
#include "core/GameplayManager.h"
#include "core/RootManager.h"
#include "economy/BestAdManager.h"
#include "economy/PlayerPreferences.h"
#include "platform/core/GameError.h"
#include "platform/core/Trace.h"
#include "platform/render/Sprite.h"
#include "platform/resources/Template.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "player/CharEquipment.h"
#include "ui/GUIManager.h"
#include "ui/ShopUIController.h"
#include <nlohmann/json.hpp>
#include <string>

// Designer data alone is visited; the open screen, the button instance and the event are run-time
// state and stay out.
void ShopManager::VisitFields(FieldVisitor& v) {
    v("shopActive", shopActive);
    v("shopUIPrefab", shopUIPrefab);
    v("shopUIButton", shopUIButton);
    v("equippedTextColor", equippedTextColor);
    v("ownedTextColor", ownedTextColor);
    v("priceTextColor", priceTextColor);
    v("lockedItemColor", lockedItemColor);
    v("rewardedWatchTextColor", rewardedWatchTextColor);
    v("lockedItemSprite", lockedItemSprite);
    v("rewardedItemSprite", rewardedItemSprite);
    v("legendaryQualityName", legendaryQualityName);
    v("legendaryColor", legendaryColor);
    v("epicQualityName", epicQualityName);
    v("epicColor", epicColor);
    v("rareQualityName", rareQualityName);
    v("rareColor", rareColor);
    v("commonQualityName", commonQualityName);
    v("commonColor", commonColor);
    v("availableHatItems", availableHatItems);
    v("availableSkinItems", availableSkinItems);
}

void ShopManager::Awake() {
    RootManager::shopManager = this;
    // Runs even with the shop switched off, because shopActive is first checked in Start.
    SetupPrices();
}

void ShopManager::Start() {
    // With the shop off the saved items are not read either, so the entries keep the itemUnlocked
    // values they came with.
    if (!shopActive) return;
    LoadManagers();
    // A missing template or UI manager just means no button, but a template without a Button is an
    // error. Saved items are loaded in either of the first two cases.
    if (!shopButton && shopUIButton && uiManager) {
        GameObject& object = GetScene().Instantiate(*shopUIButton, &uiManager->CanvasTransform());
        Button* button = object.GetComponentInChildren<Button>(true);
        if (!button) throw NullReferenceError("the shop button template has no Button");
        button->onClick.AddListener([this] { OpenShop(); });
        shopButton = Ref<Button>(button);
    }
    LoadSavedItems();
}

// Designer values of the price and the type never survive: the quality sets the one, the list
// that holds the entry the other.
void ShopManager::SetupPrices() {
    for (ItemType type : {ItemType::Hat, ItemType::Skin}) {
        for (GameAvailableItem& entry : GetAvailableItemsFor(type)) {
            entry.itemType = type;
            entry.itemPrice = GameAvailableItem::PriceOf(entry.itemQuality);
        }
    }
}

// Returns the live list, so edits to its entries change the catalogue itself.
std::vector<GameAvailableItem>& ShopManager::GetAvailableItemsFor(ItemType type) {
    return type == ItemType::Skin ? availableSkinItems : availableHatItems;
}

// If two entries share a uid, the first in display order wins. The pointer leads into the
// catalogue's vector, so adding or removing entries can leave it dangling.
GameAvailableItem* ShopManager::FindItemInfo(const ShopItem& item) {
    for (GameAvailableItem& entry : GetAvailableItemsFor(item.itemType))
        if (entry.itemUID == item.uid) return &entry;
    return nullptr;
}

GameAvailableItem& ShopManager::GetItemInfo(const ShopItem& item) {
    GameAvailableItem* entry = FindItemInfo(item);
    if (!entry) throw KeyNotFoundError("the shop has no item " + item.ToString());
    return *entry;
}

std::shared_ptr<Sprite> ShopManager::GetItemIcon(const ShopItem& item) {
    return GetItemInfo(item).itemIcon;
}

std::shared_ptr<Template> ShopManager::GetItemObj(const ShopItem& item) {
    return GetItemInfo(item).itemPrefab;
}

std::string ShopManager::GetItemName(const ShopItem& item) {
    return GetItemInfo(item).itemName;
}

std::optional<ItemType> ShopManager::GetActiveShopType() const {
    if (!activeUiController) return std::nullopt;
    return activeUiController->activeTab;
}

void ShopManager::OpenShop() {
    // activeUiController doubles as the open flag: a second press while the screen is up neither
    // plays the sound nor builds another screen.
    if (activeUiController || !shopUIPrefab || !uiManager) return;
    if (audioManager) audioManager->PlaySfx("Button", OPEN_PITCH, false, 0.5f);
    GameObject& screen = GetScene().Instantiate(*shopUIPrefab, &uiManager->CanvasTransform());
    ShopUIController* controller = screen.GetComponent<ShopUIController>();
    if (!controller) throw NullReferenceError("the shop screen template has no ShopUIController");
    activeUiController = Ref<ShopUIController>(controller);
}

// Owned items on saved data: the basic hat and skin on the first launch.
void ShopManager::LoadSavedItems() {
    PlayerPreferences& prefs = PlayerPreferences::Instance();
    std::vector<ShopItem> items = prefs.GetSavedItems();
    if (items.empty()) {
        items.assign(CharEquipment::BASIC_ITEMS.begin(), CharEquipment::BASIC_ITEMS.end());
        // The basics are written at once because a purchase appends to the saved list. Were they
        // left unsaved, the first purchase would be stored alone, and the next launch would find a
        // list that is not empty and skip them.
        prefs.SaveItems(items);
    }
    for (ItemType type : {ItemType::Hat, ItemType::Skin}) {
        for (GameAvailableItem& entry : GetAvailableItemsFor(type)) {
            // Flags are only set here, never cleared. A saved item the catalogue does not know is
            // passed over and stays in the saved list.
            for (const ShopItem& saved : items)
                if (saved.itemType == type && saved.uid == entry.itemUID) entry.itemUnlocked = true;
        }
    }
    // Fired after the whole catalogue is marked, so a listener never reads it half done.
    changed.Invoke(ShopChange());
}

void ShopManager::ShopItemClicked(const ShopItem& item) {
    GameAvailableItem& entry = GetItemInfo(item);
    if (!entry.itemUnlocked) {
        if (entry.itemSource == ItemSource::Rewarded) {
            if (adManager) {
                // Nothing is unlocked here: the item is noted before the ad is requested, and the
                // entry stays locked until ItemBought runs for it.
                adManager->currentShopItem = item;
                adManager->ShowRewardedWith(RewardedContext::ShopUnlock, true);
            }
        } else {
            TryBuyItem(item);
        }
        return;
    }
    WearItem(item);
}

void ShopManager::TryBuyItem(const ShopItem& item) {
    PlayerPreferences& prefs = PlayerPreferences::Instance();
    const int coins = prefs.GetCoins();
    const int price = GetItemInfo(item).itemPrice;
    // A balance equal to the price is enough: 300 coins buy an item at 300 and leave 0. A refusal
    // is announced but saves nothing.
    if (coins < price) {
        changed.Invoke(ShopChange::Of(ShopChange::Kind::Refused, item));
        return;
    }
    // The coins and the item are one write: a purchase is never paid for and lost, nor got free.
    const bool saved = prefs.SaveTogether([&] {
        prefs.UpdateCoins(coins - price);
        std::vector<ShopItem> items = prefs.GetSavedItems();
        items.push_back(item);
        prefs.SaveItems(items);
    });
    // After a failed write the entry stays locked, nothing is worn, and neither the trace nor the
    // screens hear of a purchase.
    if (!saved) return;
    GetScene().GetTrace().Event("purchase", {{"item", item.ToString()}, {"price", price}});
    // The last argument stops ItemBought from appending the item to the saved list a second time.
    ItemBought(item, false, true);
}

void ShopManager::ItemBought(const ShopItem& item, bool isUnlockedExternally) {
    ItemBought(item, isUnlockedExternally, false);
}

// The itemUnlocked flag has to be set before WearItem, which announces the item: a listener that
// looks up the entry at that moment must find it owned.
void ShopManager::ItemBought(const ShopItem& item, bool isUnlockedExternally, bool alreadySaved) {
    PlayerPreferences& prefs = PlayerPreferences::Instance();
    // 1. Owned in the saved list (a purchase wrote it with its coins already).
    if (!alreadySaved) {
        std::vector<ShopItem> items = prefs.GetSavedItems();
        items.push_back(item);
        prefs.SaveItems(items);
    }
    // 2. Owned in the catalogue.
    GetItemInfo(item).itemUnlocked = true;
    // 3. Worn.
    WearItem(item);
    // 4-6. The new balance goes to the coin counter and to the shop's own label, which counts down
    // to it; then the sound of a purchase.
    changed.Invoke(ShopChange::Balance(prefs.GetCoins()));
    if (audioManager) audioManager->PlaySfx("ShopBought", 1, false, 0.5f);
    // 7. The unlock item moves on once it is owned.
    if (adManager && adManager->currentUnlockItem && *adManager->currentUnlockItem == item)
        adManager->IterateCurrentUnlockItem(isUnlockedExternally);
}

void ShopManager::WearItem(const ShopItem& item) {
    CharEquipment* equipment = gameplayManager ? gameplayManager->equipment.TryGet() : nullptr;
    const ItemType tab = GetActiveShopType().value_or(ItemType::Hat);
    std::optional<ShopItem> previous;
    // Without equipment nothing is put on, yet the item is still announced below, so a fresh
    // purchase shows as owned.
    if (equipment) {
        // Read before EquipItem, since afterwards the slot may already hold the new item.
        previous = equipment->GetEquippedItemFor(tab);
        equipment->EquipItem(item);
    }
    changed.Invoke(ShopChange::Of(ShopChange::Kind::Item, item));
    if (previous) changed.Invoke(ShopChange::Of(ShopChange::Kind::Item, *previous));
}
