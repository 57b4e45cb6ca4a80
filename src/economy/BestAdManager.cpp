/*
 * Grants offers within the requesting call and keeps the reward item the player is working toward.
 * A request stores its context and the level's result, then runs the completion, which hands out
 * the grant and passes end-of-level contexts on to the session's end flow. A level that ends
 * without an offer takes the shorter path through the interstitial completion. The reward item and
 * its progress are read from the saved preferences at start and written back on each change.
 */
#include "economy/BestAdManager.h"

#include "core/GameplayManager.h"
#include "core/LevelManager.h"
#include "core/RootManager.h"
#include "economy/GameAvailableItem.h"
#include "economy/PlayerPreferences.h"
#include "economy/ShopManager.h"
#include "platform/core/GameError.h"
#include "platform/scene/Scene.h"
#include "player/CharEquipment.h"
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

namespace {
const char* ContextName(RewardedContext context) {
    switch (context) {
    case RewardedContext::None: return "None";
    case RewardedContext::ShopUnlock: return "ShopUnlock";
    case RewardedContext::ClaimItem: return "ClaimItem";
    case RewardedContext::MultiplyCoin: return "MultiplyCoin";
    case RewardedContext::LoseBenefit: return "LoseBenefit";
    }
    return "None";
}
} // namespace

void BestAdManager::Awake() {
    RootManager::adManager = this;
}

void BestAdManager::Start() {
    // Must come first: choosing a reward item reads the shop manager, and without one the search
    // is skipped and no item is saved.
    LoadManagers();
    LoadCurrentUnlockItem();
}

void BestAdManager::ShowRewardedWith(RewardedContext context, bool isWin) {
    currentRewardedContext = context;
    isCurrentLevelWin = isWin;
    GetScene().GetTrace().Event("offer", {{"context", ContextName(context)}, {"granted", !IS_ADS_ACTIVE}});
    // No offer is shown: the request completes at once.
    RewardedCompleted();
}

GameplayManager& BestAdManager::Session() const {
    // While this component's own copy is empty, as before the start step, the shared slot is used;
    // if that is empty too, the null-reference error is raised.
    return gameplayManager ? *gameplayManager : *RootManager::gameplayManager;
}

int BestAdManager::MultipliedExtraCoins(float chosenMultiplier) const {
    const GameplayManager& gameplay = Session();
    // The level's coins are saved already, so only the rest is added: 50 coins with bonus 1 and a
    // chosen 3 give 50 * 1 * 2 = 100 extra. Both factors are at least 1, so a chosen 1 still adds
    // 50.
    const double extra = static_cast<double>(gameplay.numCoins) * std::max(1.0f, gameplay.bonusMultiplier) *
                         std::max(1.0f, chosenMultiplier - 1);
    return static_cast<int>(std::trunc(extra));
}

void BestAdManager::RewardedCompleted() {
    // The copy keeps the end-of-level test below on this request, even if a call in between
    // changes the member.
    const RewardedContext context = currentRewardedContext;
    switch (context) {
    case RewardedContext::ShopUnlock:
        if (currentShopItem && shopManager) shopManager->ItemBought(*currentShopItem, false);
        break;
    case RewardedContext::MultiplyCoin: {
        const float chosen = Session().EndFlow().ChosenMultiplier();
        const int extra = MultipliedExtraCoins(chosen);
        PlayerPreferences::Instance().AddCoin(extra);
        GetScene().GetTrace().Event("multiplier", {{"value", chosen}, {"coins_added", extra}});
        break;
    }
    case RewardedContext::ClaimItem:
        // With no reward item left nothing is granted, but the level still ends below.
        if (currentUnlockItem && shopManager) shopManager->ItemBought(*currentUnlockItem, true);
        break;
    case RewardedContext::LoseBenefit:
    case RewardedContext::None: break;
    }
    // The end screen's offers end the level.
    if (context == RewardedContext::ClaimItem || context == RewardedContext::MultiplyCoin ||
        context == RewardedContext::LoseBenefit)
        Session().EndFlow().OfferCompleted(context, isCurrentLevelWin);
    if (levelManager) lastRewardedLevel = levelManager->currentLevel;
    currentRewardedContext = RewardedContext::None;
    // Dropped after each completion, so a later shop unlock cannot grant an old item.
    currentShopItem.reset();
}

void BestAdManager::LevelCompleted(bool isWin) {
    // Stored before the completion, which reads it to tell the end flow whether the level was won.
    isCurrentLevelWin = isWin;
    currentInterstitialCounter += 1;
    InterstitialCompleted();
}

void BestAdManager::InterstitialCompleted() {
    Session().EndFlow().PlainExitCompleted(isCurrentLevelWin);
}

void BestAdManager::LoadCurrentUnlockItem() {
    PlayerPreferences& prefs = PlayerPreferences::Instance();
    currentUnlockItem = prefs.GetUnlockItem();
    currentUnlockProgress = prefs.GetUnlockItemProgress();
    // A missing or unreadable saved item leads to a new choice, and the progress restarts at 0
    // because it belonged to another item.
    if (!currentUnlockItem) IterateCurrentUnlockItem(true);
}

void BestAdManager::IterateCurrentUnlockItem(bool resetProgress) {
    // Without a current item the comparison uses uid -1, which no saved item can have, as the
    // parser accepts no sign.
    const ShopItem cur = currentUnlockItem.value_or(ShopItem(-1, ItemType::Hat));
    std::optional<ShopItem> next;
    // Nothing orders the shop's start step, which marks the owned entries, before this one: the
    // saved items count as owned here too, and before a first launch has saved any, the basic
    // items the shop is about to save. So a fresh install never picks an item the player has.
    std::vector<ShopItem> owned = PlayerPreferences::Instance().GetSavedItems();
    if (owned.empty()) owned.assign(CharEquipment::BASIC_ITEMS.begin(), CharEquipment::BASIC_ITEMS.end());
    if (shopManager) {
        for (ItemType type : {ItemType::Hat, ItemType::Skin}) {
            for (const GameAvailableItem& entry : shopManager->GetAvailableItemsFor(type)) {
                const ShopItem item(entry.itemUID, type);
                const bool isOwned = entry.itemUnlocked || std::find(owned.begin(), owned.end(), item) != owned.end();
                // The search starts from the top each time and passes over only the current item:
                // with hats 1, 2 and 3 locked, 1 gives way to 2, and 2 gives way to 1. If the
                // current item is the last candidate, none is chosen.
                if (!isOwned && entry.itemSource == ItemSource::Shop && !(item == cur)) {
                    next = item;
                    break;
                }
            }
            // The inner break leaves only the entry loop; without this one a skin would replace
            // the hat just found.
            if (next) break;
        }
    }
    currentUnlockItem = next;
    PlayerPreferences& prefs = PlayerPreferences::Instance();
    prefs.SaveUnlockItem(currentUnlockItem);
    if (resetProgress) {
        currentUnlockProgress = 0;
        prefs.SaveUnlockItemProgress(0);
    }
}

void BestAdManager::IncreaseUnlockProgress() {
    currentUnlockProgress += UNLOCK_ITEM_PROGRESS;
    // From 80 the first win gives 100 and the next 120 in memory, while 100 stays stored and is
    // what the next start reads.
    PlayerPreferences::Instance().SaveUnlockItemProgress(std::min(currentUnlockProgress, MAX_STORED_PROGRESS));
}
