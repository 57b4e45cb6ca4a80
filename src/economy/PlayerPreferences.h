#pragma once
// The saved player data: the one gateway between the game and the settings store. Every value
// kept between launches goes through here, and every write goes to the store at once.
//
// One instance for the run, created on first access; creating it counts the launch. Bind()
// chooses the store (the game binds the one at --save; with nothing bound the data lives in
// memory for the run) and drops the instance, so the next access starts afresh.
#include "economy/ShopItem.h"
#include <functional>
#include <optional>
#include <string>
#include <vector>

class SettingsStore;

class PlayerPreferences {
public:
    // Stored keys.
    static constexpr const char* COIN = "coin";
    static constexpr const char* LEVEL = "level";
    static constexpr const char* WIN_COUNT = "win_count";
    static constexpr const char* LOSE_COUNT = "lose_count";
    static constexpr const char* LAUNCH_COUNT = "launch_count";
    static constexpr const char* PLAYER_NAME = "player_name";
    static constexpr const char* UNLOCK_ITEM = "unlock_item_uid";
    static constexpr const char* UNLOCK_ITEM_PROGRESS = "unlock_item_progress";
    static constexpr const char* ITEMS = "items";
    static constexpr const char* ACTIVE_ITEMS = "active_items";
    static constexpr const char* SOUND_MUTED = "sound_muted";
    static constexpr const char* HAPTIC_MUTED = "haptic_muted";

    static constexpr int FIRST_LEVEL = 1;
    static constexpr const char* DEFAULT_PLAYER_NAME = "Player";

    static PlayerPreferences& Instance();
    // The store of every later instance; nullptr for one in memory. Drops the current instance.
    static void Bind(SettingsStore* store);
    // The level's coin count that goes with the saved balance in the `coins` trace event.
    // The session controller sets it; until then the event carries 0.
    static void SetLevelCoinsSource(std::function<int()> source);

    PlayerPreferences(const PlayerPreferences&) = delete;
    PlayerPreferences& operator=(const PlayerPreferences&) = delete;

    // Coins: the balance in memory mirrors "coin"; it never goes below 0.
    void UpdateCoins(int count);
    int GetCoins() const { return coins; }
    void AddCoin(int count);
    void ConsumeCoin(int count);

    // The launch counter after this launch was counted.
    int GetLaunchCount() const { return launchCount; }

    void UpdatePlayerName(const std::string& newName);
    std::string GetPlayerName();

    void IncreaseLevel();
    int GetLevel();
    void IncreaseWinCount();
    int GetWinCount();
    void IncreaseLoseCount();
    int GetLoseCount();

    void SaveItems(const std::vector<ShopItem>& items);
    std::vector<ShopItem> GetSavedItems();
    void SaveActiveItems(const std::vector<ShopItem>& items);
    std::vector<ShopItem> GetSavedActiveItems();

    std::optional<ShopItem> GetUnlockItem();
    void SaveUnlockItem(const std::optional<ShopItem>& item);
    int GetUnlockItemProgress();
    void SaveUnlockItemProgress(int progress);

    void SaveSoundState(bool isMuted);
    bool IsSoundMuted();
    void SaveHapticState(bool isMuted);
    bool IsHapticMuted();

    // Runs `writes` (calls of this class) as one batch: all of them are saved or none, as a
    // purchase's coins and items must be. When the batch is not saved, the balance in memory
    // returns to the stored one. Returns whether it was saved.
    bool SaveTogether(const std::function<void()>& writes);

private:
    explicit PlayerPreferences(SettingsStore& store);
    void ReadCoins();
    void SaveCoins(long long balance);
    void TraceCoins() const;

    SettingsStore& store;
    int coins = 0;
    bool coinsUnreadable = false; // the stored balance is not a number the game wrote
    int launchCount = 0;
};
