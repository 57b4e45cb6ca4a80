#include "economy/PlayerPreferences.h"

#include "platform/scene/Scene.h"
#include "platform/store/MemorySettingsStore.h"
#include <algorithm>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

namespace {
SettingsStore* boundStore = nullptr;
std::unique_ptr<MemorySettingsStore> sessionStore; // serves when nothing is bound
std::unique_ptr<PlayerPreferences> instance;
std::function<int()> levelCoinsSource;

constexpr int MUTED = 1;
constexpr int NOT_MUTED = 0;
} // namespace

PlayerPreferences& PlayerPreferences::Instance() {
    if (!instance) {
        SettingsStore* store = boundStore;
        if (!store) {
            sessionStore = std::make_unique<MemorySettingsStore>();
            store = sessionStore.get();
        }
        instance.reset(new PlayerPreferences(*store));
    }
    return *instance;
}

void PlayerPreferences::Bind(SettingsStore* store) {
    instance.reset();
    sessionStore.reset();
    boundStore = store;
}

void PlayerPreferences::SetLevelCoinsSource(std::function<int()> source) {
    levelCoinsSource = std::move(source);
}

PlayerPreferences::PlayerPreferences(SettingsStore& store) : store(store) {
    coins = store.GetInt(COIN, 0);
    launchCount = store.GetInt(LAUNCH_COUNT, 0) + 1;
    store.SetInt(LAUNCH_COUNT, launchCount);
    // The trace starts from the balance the player has.
    TraceCoins();
}

void PlayerPreferences::TraceCoins() const {
    if (!Scene::HasActive()) return;
    const int level = levelCoinsSource ? levelCoinsSource() : 0;
    Scene::Active().GetTrace().Event("coins", {{"level", level}, {"saved", coins}});
}

void PlayerPreferences::SaveCoins(long long balance) {
    // A balance past the largest number the store keeps stays at that number.
    const int clamped = static_cast<int>(std::clamp<long long>(balance, 0, std::numeric_limits<int>::max()));
    const bool changed = clamped != coins;
    coins = clamped;
    store.SetInt(COIN, coins);
    if (changed) TraceCoins();
}

void PlayerPreferences::UpdateCoins(int count) {
    SaveCoins(count);
}
void PlayerPreferences::AddCoin(int count) {
    SaveCoins(static_cast<long long>(coins) + count);
}
void PlayerPreferences::ConsumeCoin(int count) {
    SaveCoins(static_cast<long long>(coins) - count);
}

void PlayerPreferences::UpdatePlayerName(const std::string& newName) {
    store.SetString(PLAYER_NAME, newName);
}
std::string PlayerPreferences::GetPlayerName() {
    return store.GetString(PLAYER_NAME, DEFAULT_PLAYER_NAME);
}

void PlayerPreferences::IncreaseLevel() {
    store.SetInt(LEVEL, GetLevel() + 1);
}
int PlayerPreferences::GetLevel() {
    return store.GetInt(LEVEL, FIRST_LEVEL);
}
void PlayerPreferences::IncreaseWinCount() {
    store.SetInt(WIN_COUNT, GetWinCount() + 1);
}
int PlayerPreferences::GetWinCount() {
    return store.GetInt(WIN_COUNT, 0);
}
void PlayerPreferences::IncreaseLoseCount() {
    store.SetInt(LOSE_COUNT, GetLoseCount() + 1);
}
int PlayerPreferences::GetLoseCount() {
    return store.GetInt(LOSE_COUNT, 0);
}

void PlayerPreferences::SaveItems(const std::vector<ShopItem>& items) {
    store.SetString(ITEMS, ShopItem::ListToString(items));
}
std::vector<ShopItem> PlayerPreferences::GetSavedItems() {
    return ShopItem::ParseList(store.GetString(ITEMS));
}
void PlayerPreferences::SaveActiveItems(const std::vector<ShopItem>& items) {
    store.SetString(ACTIVE_ITEMS, ShopItem::ListToString(items));
}
std::vector<ShopItem> PlayerPreferences::GetSavedActiveItems() {
    return ShopItem::ParseList(store.GetString(ACTIVE_ITEMS));
}

std::optional<ShopItem> PlayerPreferences::GetUnlockItem() {
    const std::string text = store.GetString(UNLOCK_ITEM);
    if (text.empty()) return std::nullopt;
    return ShopItem::Parse(text);
}
void PlayerPreferences::SaveUnlockItem(const std::optional<ShopItem>& item) {
    store.SetString(UNLOCK_ITEM, item ? item->ToString() : std::string());
}
int PlayerPreferences::GetUnlockItemProgress() {
    return store.GetInt(UNLOCK_ITEM_PROGRESS, 0);
}
void PlayerPreferences::SaveUnlockItemProgress(int progress) {
    store.SetInt(UNLOCK_ITEM_PROGRESS, progress);
}

void PlayerPreferences::SaveSoundState(bool isMuted) {
    store.SetInt(SOUND_MUTED, isMuted ? MUTED : NOT_MUTED);
}
bool PlayerPreferences::IsSoundMuted() {
    return store.GetInt(SOUND_MUTED, NOT_MUTED) == MUTED;
}
void PlayerPreferences::SaveHapticState(bool isMuted) {
    store.SetInt(HAPTIC_MUTED, isMuted ? MUTED : NOT_MUTED);
}
bool PlayerPreferences::IsHapticMuted() {
    return store.GetInt(HAPTIC_MUTED, NOT_MUTED) == MUTED;
}

bool PlayerPreferences::SaveTogether(const std::function<void()>& writes) {
    const int coinsBefore = coins;
    bool saved = false;
    {
        SettingsStore::Transaction batch(store);
        try {
            writes();
        } catch (...) {
            coins = coinsBefore;
            throw;
        }
        saved = batch.Commit();
    }
    if (!saved && coins != coinsBefore) {
        coins = coinsBefore;
        TraceCoins();
    }
    return saved;
}
