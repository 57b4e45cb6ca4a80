#include "economy/BestAdManager.h"

#include "core/RootManager.h"
#include "economy/PlayerPreferences.h"
#include <algorithm>

void BestAdManager::Awake() { RootManager::adManager = this; }

void BestAdManager::Start() {
    LoadManagers();
    LoadCurrentUnlockItem();
}

void BestAdManager::LoadCurrentUnlockItem() {
    PlayerPreferences& prefs = PlayerPreferences::Instance();
    currentUnlockItem = prefs.GetUnlockItem();
    currentUnlockProgress = prefs.GetUnlockItemProgress();
}

void BestAdManager::IncreaseUnlockProgress() {
    currentUnlockProgress += UNLOCK_ITEM_PROGRESS;
    PlayerPreferences::Instance().SaveUnlockItemProgress(std::min(currentUnlockProgress, MAX_STORED_PROGRESS));
}
