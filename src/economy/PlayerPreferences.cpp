#include "economy/PlayerPreferences.h"

#include "platform/scene/Scene.h"
#include "platform/store/MemorySettingsStore.h"
#include <algorithm>
#include <cstdio>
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
constexpr const char* SAVED_DATA_HOOK = "saved data";

// Counters stop at the largest number the store keeps instead of wrapping around.
int Increased(int count) {
    return count < std::numeric_limits<int>::max() ? count + 1 : count;
}

// Two reads with different defaults tell an integer apart from a value of another kind.
bool HoldsInteger(SettingsStore& store, std::string_view key) {
    return store.GetInt(key, 0) != 0 || store.GetInt(key, 1) != 1;
}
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
    ReadCoins();
    launchCount = Increased(std::max(store.GetInt(LAUNCH_COUNT, 0), 0));
    store.SetInt(LAUNCH_COUNT, launchCount);
    // The trace starts from the balance the player has.
    TraceCoins();
}

void PlayerPreferences::ReadCoins() {
    coins = std::max(store.GetInt(COIN, 0), 0);
    if (!store.HasKey(COIN) || HoldsInteger(store, COIN)) return;
    // Some other program wrote the balance: play from 0, and leave what it wrote in the file
    // until the game has a balance of its own to save.
    coinsUnreadable = true;
    const std::string text = store.GetString(COIN, "");
    const std::string original = text.empty() ? "a value that is not a whole number" : "\"" + text + "\"";
    const std::string what = "the saved coin balance is " + original + ": the game plays from 0 coins";
    if (Scene::HasActive())
        Scene::Active().ReportError(nullptr, SAVED_DATA_HOOK, what);
    else
        std::fprintf(stderr, "%s\n", what.c_str());
}

void PlayerPreferences::TraceCoins() const {
    if (!Scene::HasActive()) return;
    const int level = levelCoinsSource ? levelCoinsSource() : 0;
    Trace& trace = Scene::Active().GetTrace();
    trace.Event("coins", {{"level", level}, {"saved", coins}});
    // The balance is saved already: its line goes out at once, so a killed run's trace ends
    // with what the store holds.
    trace.Flush();
}

void PlayerPreferences::SaveCoins(long long balance) {
    // A balance past the largest number the store keeps stays at that number.
    const int clamped = static_cast<int>(std::clamp<long long>(balance, 0, std::numeric_limits<int>::max()));
    const bool changed = clamped != coins;
    if (!changed && coinsUnreadable) return;
    coins = clamped;
    coinsUnreadable = false;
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
    store.SetInt(LEVEL, Increased(GetLevel()));
}
int PlayerPreferences::GetLevel() {
    // Levels count from the first; anything lower was not written by the game.
    return std::max(store.GetInt(LEVEL, FIRST_LEVEL), FIRST_LEVEL);
}
void PlayerPreferences::IncreaseWinCount() {
    store.SetInt(WIN_COUNT, Increased(GetWinCount()));
}
int PlayerPreferences::GetWinCount() {
    return std::max(store.GetInt(WIN_COUNT, 0), 0);
}
void PlayerPreferences::IncreaseLoseCount() {
    store.SetInt(LOSE_COUNT, Increased(GetLoseCount()));
}
int PlayerPreferences::GetLoseCount() {
    return std::max(store.GetInt(LOSE_COUNT, 0), 0);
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
