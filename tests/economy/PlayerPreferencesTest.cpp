// The saved player data: keys, defaults, text forms, launch counting and the coin balance.
#include "economy/PlayerPreferences.h"
#include "platform/scene/Scene.h"
#include "platform/store/SqliteStore.h"
#include "platform/store/StoreTestSupport.h"
#include <climits>
#include <functional>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

namespace {
using store_test::TempFolder;

// Checks PlayerPreferences on a real SQLite file in a temporary folder, looking both at its
// getters and at the raw keys in the store. Launch stands for a restart of the game: it unbinds,
// reopens the same file, binds it and asks for the instance, so data passes from one launch to the
// next only through the file. The binding and the level coin source are static and outlive a test,
// which is why TearDown clears them. The last tests close the store and write odd values through a
// separate SQLite connection before launching again.
class PlayerPreferencesTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Runs before the fixture's members are destroyed, so the static binding is dropped while
        // the store it points to still exists.
        PlayerPreferences::Bind(nullptr);
        // A test may have set a lambda that refers to its own local variable, and it must not be
        // carried into the next test.
        PlayerPreferences::SetLevelCoinsSource({});
    }

    // A launch of the game on the same store file.
    PlayerPreferences& Launch() {
        // The assignment on the next line destroys the previous store, so its raw pointer has to
        // be unbound first.
        PlayerPreferences::Bind(nullptr);
        store = SqliteStore::Open(path);
        PlayerPreferences::Bind(store.get());
        // The launch has been counted by the time a caller reads from this instance: the first
        // call on a new file reports 1.
        return PlayerPreferences::Instance();
    }

    // The order of these members matters. The path is built from the folder, and the store,
    // declared last, is destroyed first, so the database is closed before the folder goes away.
    TempFolder folder;
    std::string path = folder.File("settings.db");
    std::unique_ptr<SqliteStore> store;
};

TEST_F(PlayerPreferencesTest, AFirstLaunchReadsTheDefaultsAndStoresOnlyTheLaunch) {
    PlayerPreferences& prefs = Launch();
    EXPECT_EQ(prefs.GetLevel(), 1);
    EXPECT_EQ(prefs.GetCoins(), 0);
    EXPECT_EQ(prefs.GetLaunchCount(), 1);
    EXPECT_EQ(prefs.GetPlayerName(), "Player");
    EXPECT_FALSE(prefs.GetUnlockItem().has_value());
    EXPECT_EQ(prefs.GetUnlockItemProgress(), 0);
    EXPECT_TRUE(prefs.GetSavedItems().empty());
    EXPECT_TRUE(prefs.GetSavedActiveItems().empty());
    EXPECT_FALSE(prefs.IsSoundMuted());
    EXPECT_FALSE(prefs.IsHapticMuted());
    EXPECT_EQ(prefs.GetWinCount(), 0);
    EXPECT_EQ(prefs.GetLoseCount(), 0);
    // The getters above returned their defaults. A getter that also saved its default would leave
    // one of these keys behind.
    for (const char* key : {"coin", "level", "win_count", "lose_count", "player_name", "unlock_item_uid",
                            "unlock_item_progress", "items", "active_items", "sound_muted", "haptic_muted"})
        EXPECT_FALSE(store->HasKey(key)) << key;
    EXPECT_EQ(store->GetInt("launch_count"), 1);
}

TEST_F(PlayerPreferencesTest, EachLaunchCountsOnce) {
    EXPECT_EQ(Launch().GetLaunchCount(), 1);
    EXPECT_EQ(Launch().GetLaunchCount(), 2);
    PlayerPreferences& third = Launch();
    EXPECT_EQ(&PlayerPreferences::Instance(), &third) << "one instance for the run";
    EXPECT_EQ(third.GetLaunchCount(), 3);
    EXPECT_EQ(store->GetInt("launch_count"), 3);
}

TEST_F(PlayerPreferencesTest, TheBalanceInMemoryAndInTheStoreMoveTogetherAndNeverGoBelowZero) {
    PlayerPreferences& prefs = Launch();
    struct Step {
        const char* name;
        // A member function pointer lets one table drive all three operations that change the
        // balance.
        void (PlayerPreferences::*op)(int);
        int count;
        int balance;
    };
    // The steps build on each other, each starting from the balance the one before it left. Taking
    // 500 from 300 stops at 0, taking 2000 from 5000 leaves 3000, and adding INT_MAX to 3000 stays
    // at INT_MAX instead of overflowing.
    const std::vector<Step> steps = {
        {"AddCoin", &PlayerPreferences::AddCoin, 300, 300},
        {"ConsumeCoin beyond the balance", &PlayerPreferences::ConsumeCoin, 500, 0},
        {"UpdateCoins", &PlayerPreferences::UpdateCoins, 5000, 5000},
        {"ConsumeCoin", &PlayerPreferences::ConsumeCoin, 2000, 3000},
        {"AddCoin past the largest balance", &PlayerPreferences::AddCoin, INT_MAX, INT_MAX},
        {"UpdateCoins", &PlayerPreferences::UpdateCoins, 42, 42},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        (prefs.*s.op)(s.count);
        EXPECT_EQ(prefs.GetCoins(), s.balance);
        // The default of -1 tells a missing key from a stored 0, which the second step expects.
        EXPECT_EQ(store->GetInt("coin", -1), s.balance);
    }
    EXPECT_EQ(Launch().GetCoins(), 42) << "the balance is loaded at launch";
}

TEST_F(PlayerPreferencesTest, AddingNoCoinsStillWritesTheBalance) {
    // The new file has no "coin" key, so the write shows even though the balance stays 0.
    Launch().AddCoin(0);
    EXPECT_TRUE(store->HasKey("coin"));
    EXPECT_EQ(store->GetInt("coin", -1), 0);
}

TEST_F(PlayerPreferencesTest, LevelAndCountersGrowByOneAndLast) {
    PlayerPreferences& prefs = Launch();
    prefs.IncreaseWinCount();
    prefs.IncreaseLoseCount();
    prefs.IncreaseLoseCount();
    prefs.IncreaseLevel();
    prefs.IncreaseLevel();
    EXPECT_EQ(store->GetInt("win_count"), 1);
    EXPECT_EQ(store->GetInt("lose_count"), 2);
    // Level counts from 1, so two increases give 3, while the win and lose counters start from 0.
    EXPECT_EQ(store->GetInt("level"), 3);
    PlayerPreferences& next = Launch();
    EXPECT_EQ(next.GetLevel(), 3);
    EXPECT_EQ(next.GetWinCount(), 1);
    EXPECT_EQ(next.GetLoseCount(), 2);
}

TEST_F(PlayerPreferencesTest, ItemListsAreStoredInTheirTextForm) {
    PlayerPreferences& prefs = Launch();
    const std::vector<ShopItem> owned = {ShopItem(3, ItemType::Hat), ShopItem(7, ItemType::Skin)};
    prefs.SaveItems(owned);
    prefs.SaveActiveItems({ShopItem(7, ItemType::Skin)});
    // Each item is written as its uid, a dash and its type number, with commas between items. Hat
    // is 0 and Skin is 1, so hat 3 and skin 7 become "3-0,7-1". Saved files depend on these
    // numbers, so changing them would change what old saves mean.
    EXPECT_EQ(store->GetString("items"), "3-0,7-1");
    EXPECT_EQ(store->GetString("active_items"), "7-1");
    EXPECT_EQ(prefs.GetSavedItems(), owned);
    EXPECT_EQ(prefs.GetSavedActiveItems(), std::vector<ShopItem>{ShopItem(7, ItemType::Skin)});

    prefs.SaveItems({});
    EXPECT_TRUE(store->HasKey("items"));
    // An empty list is stored as empty text and the key remains. If the key were missing, the
    // default "absent" would come back.
    EXPECT_EQ(store->GetString("items", "absent"), "");
    EXPECT_TRUE(prefs.GetSavedItems().empty());

    // A list damaged outside the game keeps its readable items.
    store->SetString("active_items", "3-0,hat,7-1,");
    // The piece "hat" and the empty piece after the last comma are skipped, and the two valid
    // items keep their order.
    EXPECT_EQ(prefs.GetSavedActiveItems(), owned);
}

TEST_F(PlayerPreferencesTest, TheUnlockItemIsOneItemOrNone) {
    PlayerPreferences& prefs = Launch();
    prefs.SaveUnlockItem(ShopItem(5, ItemType::Skin));
    EXPECT_EQ(store->GetString("unlock_item_uid"), "5-1");
    EXPECT_EQ(prefs.GetUnlockItem(), ShopItem(5, ItemType::Skin));
    prefs.SaveUnlockItem(std::nullopt);
    // Saving no item writes empty text rather than removing the key, and the reader takes that as
    // no item.
    EXPECT_EQ(store->GetString("unlock_item_uid", "absent"), "");
    EXPECT_FALSE(prefs.GetUnlockItem().has_value());
    // A uid without its type part is not a whole item, so it reads as none instead of being given
    // a type.
    store->SetString("unlock_item_uid", "5");
    EXPECT_FALSE(prefs.GetUnlockItem().has_value());

    // Progress is stored as given; its caller keeps it within 0 … 100.
    prefs.SaveUnlockItemProgress(140);
    EXPECT_EQ(prefs.GetUnlockItemProgress(), 140);
}

TEST_F(PlayerPreferencesTest, SwitchesAreMutedOnlyByAStoredOne) {
    PlayerPreferences& prefs = Launch();
    prefs.SaveSoundState(true);
    prefs.SaveHapticState(false);
    EXPECT_EQ(store->GetInt("sound_muted", -1), 1);
    EXPECT_EQ(store->GetInt("haptic_muted", -1), 0);
    EXPECT_TRUE(prefs.IsSoundMuted());
    EXPECT_FALSE(prefs.IsHapticMuted());
    // Only the exact value 1 mutes. 2 and -1 are also non-zero but must read as not muted.
    for (const auto& [stored, muted] :
         std::vector<std::pair<int, bool>>{{0, false}, {1, true}, {2, false}, {-1, false}}) {
        SCOPED_TRACE(stored);
        // This goes to the store past the preferences, and the getters must answer with it without
        // a new launch. The switches are thus read from the store on each call, unlike a value
        // loaded once at launch.
        store->SetInt("sound_muted", stored);
        store->SetInt("haptic_muted", stored);
        EXPECT_EQ(prefs.IsSoundMuted(), muted);
        EXPECT_EQ(prefs.IsHapticMuted(), muted);
    }
}

TEST_F(PlayerPreferencesTest, ThePlayerNameIsStored) {
    PlayerPreferences& prefs = Launch();
    prefs.UpdatePlayerName("Robin");
    EXPECT_EQ(store->GetString("player_name"), "Robin");
    EXPECT_EQ(Launch().GetPlayerName(), "Robin");
}

TEST_F(PlayerPreferencesTest, TheTraceShowsTheBalanceAtLaunchAndWheneverItChanges) {
    // Leaves 250 in the file before the listener is set, so the events collected below begin with
    // the second launch.
    Launch().UpdateCoins(250);
    Scene scene;
    std::vector<Trace::Fields> coins;
    scene.GetTrace().SetListener(
        [](void* context, const Trace::Fields& line) {
            // push_back copies the line, so the collected events remain readable after the
            // callback returns.
            if (line["ev"] == "coins") static_cast<std::vector<Trace::Fields>*>(context)->push_back(line);
        },
        &coins);
    int levelCoins = 0;
    // Captured by reference, so each event shows the value levelCoins has at that moment.
    PlayerPreferences::SetLevelCoinsSource([&levelCoins] { return levelCoins; });

    // This launch reports the first event, with level 0 and the saved balance of 250.
    PlayerPreferences& prefs = Launch();
    levelCoins = 40;
    prefs.AddCoin(40);
    prefs.AddCoin(0);       // no change, no event
    prefs.UpdateCoins(290); // the same
    prefs.ConsumeCoin(90);

    // The three events are the launch, the gain from 250 to 290 and the spending from 290 to 200.
    // The assertion also guards the indexing below.
    ASSERT_EQ(coins.size(), 3u);
    EXPECT_EQ(coins[0]["level"], 0);
    EXPECT_EQ(coins[0]["saved"], 250);
    EXPECT_EQ(coins[1]["level"], 40);
    EXPECT_EQ(coins[1]["saved"], 290);
    EXPECT_EQ(coins[2]["saved"], 200);
}

TEST_F(PlayerPreferencesTest, WritesSavedTogetherAreAllKeptOrAllDropped) {
    PlayerPreferences& prefs = Launch();
    prefs.UpdateCoins(5000);
    const ShopItem hat(3, ItemType::Hat);
    // The callback makes its writes through the same preferences, and SaveTogether returns whether
    // the whole batch was stored.
    EXPECT_TRUE(prefs.SaveTogether([&] {
        prefs.UpdateCoins(3000);
        prefs.SaveItems({hat});
    }));
    EXPECT_EQ(store->GetInt("coin"), 3000);
    EXPECT_EQ(store->GetString("items"), "3-0");

    // Another copy of the game holds the store: the purchase is not saved, and the balance
    // shown returns to the saved one.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without waiting for a first write. The
    // batch below cannot be stored while this connection holds it.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const bool saved = prefs.SaveTogether([&] {
        prefs.UpdateCoins(1000);
        prefs.SaveItems({hat, ShopItem(7, ItemType::Skin)});
    });
    // Ends the other transaction and gives up its lock before the store is checked.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_FALSE(saved);
    // The callback had set the balance to 1000. Memory has to go back along with the store, or the
    // game would show coins spent on an item that was never saved.
    EXPECT_EQ(prefs.GetCoins(), 3000);
    EXPECT_EQ(store->GetInt("coin"), 3000);
    EXPECT_EQ(store->GetString("items"), "3-0");

    // An error in the middle drops the batch and goes on to the caller.
    EXPECT_THROW(prefs.SaveTogether([&] {
        // The balance is already 10 when the exception is thrown, so the checks after it prove
        // that the change was undone before the error reached the caller.
        prefs.UpdateCoins(10);
        throw std::runtime_error("fault in the shop");
    }),
                 std::runtime_error);
    EXPECT_EQ(prefs.GetCoins(), 3000);
    EXPECT_EQ(store->GetInt("coin"), 3000);
}

TEST_F(PlayerPreferencesTest, WithNoStoreBoundTheDataLastsForTheRunOnly) {
    PlayerPreferences::Bind(nullptr);
    PlayerPreferences& prefs = PlayerPreferences::Instance();
    EXPECT_EQ(prefs.GetLaunchCount(), 1);
    prefs.AddCoin(30);
    prefs.IncreaseLevel();
    EXPECT_EQ(PlayerPreferences::Instance().GetCoins(), 30);
    EXPECT_EQ(PlayerPreferences::Instance().GetLevel(), 2);
    // Binding null again begins a new run. The 30 coins are gone, and the launch count is 1 again
    // rather than 2.
    PlayerPreferences::Bind(nullptr);
    EXPECT_EQ(PlayerPreferences::Instance().GetCoins(), 0);
    EXPECT_EQ(PlayerPreferences::Instance().GetLaunchCount(), 1);
    // The fixture has only named a path. Without a call to Launch, no database file may appear
    // there.
    EXPECT_TRUE(folder.Files().empty());
}

} // namespace

namespace {

// Writes a value of any SQL kind straight into the store's file, as another program could.
void WriteRaw(const std::string& path, const std::string& key, const std::string& sqlValue) {
    sqlite3* db = nullptr;
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The value is placed in the statement as an SQL literal so that the caller picks its kind:
    // 'lots' needs its own quotes to be text, while 12.5 is a real number. REPLACE overwrites a
    // row the launch may have made. The settings table must already exist.
    const std::string sql = "INSERT OR REPLACE INTO settings (key, value) VALUES ('" + key + "', " + sqlValue + ")";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
}

// The stored value of `key` as SQLite quotes it ("NULL", "'text'", "12", "X'00FF'").
std::string RawValue(const std::string& path, const std::string& key) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* s = nullptr;
    // quote() keeps the kinds apart in the text it returns: an integer 15 comes back as 15, but
    // the text 15 would come back with quotes around it.
    sqlite3_prepare_v2(db, ("SELECT quote(value) FROM settings WHERE key = '" + key + "'").c_str(), -1, &s, nullptr);
    // The text belongs to the statement, so it is copied into the string before finalize. When the
    // key has no row, the result is empty.
    std::string value = sqlite3_step(s) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : "";
    sqlite3_finalize(s);
    sqlite3_close(db);
    return value;
}

TEST_F(PlayerPreferencesTest, StoredNumbersOutsideTheGamesRangeCannotBrickIt) {
    const std::string max = std::to_string(INT_MAX);
    struct Case {
        const char* key;
        std::string stored;
        std::function<int(PlayerPreferences&)> read; // after the launch and one more of each
        int expected;
    };
    auto level = [](PlayerPreferences& p) { return p.GetLevel(); };
    auto levelAfterWin = [](PlayerPreferences& p) {
        p.IncreaseLevel();
        return p.GetLevel();
    };
    // Values below the range are raised to its lowest value before use, so level -7 reads as 1 and
    // one more win gives 2, not -6. Values at INT_MAX stay there when increased, and this includes
    // the launch count, which the launch itself would raise.
    const std::vector<Case> cases = {
        {"level", "0", level, 1},
        {"level", "-7", level, 1},
        {"level", "-7", levelAfterWin, 2},
        {"level", max, levelAfterWin, INT_MAX},
        {"win_count", max,
         [](PlayerPreferences& p) {
             p.IncreaseWinCount();
             return p.GetWinCount();
         },
         INT_MAX},
        {"lose_count", max,
         [](PlayerPreferences& p) {
             p.IncreaseLoseCount();
             return p.GetLoseCount();
         },
         INT_MAX},
        {"lose_count", "-3", [](PlayerPreferences& p) { return p.GetLoseCount(); }, 0},
        {"launch_count", max, [](PlayerPreferences& p) { return p.GetLaunchCount(); }, INT_MAX},
        {"coin", "-40", [](PlayerPreferences& p) { return p.GetCoins(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored);
        // This launch makes sure that the file and its table exist. The store is then unbound and
        // closed, so the raw value is in place before the next launch reads it.
        Launch();
        PlayerPreferences::Bind(nullptr);
        store.reset();
        WriteRaw(path, c.key, c.stored);
        // The file is shared by all the cases, so later launches also meet the values that earlier
        // cases left behind. Each case reads just its own key.
        EXPECT_EQ(c.read(Launch()), c.expected);
    }
}

TEST_F(PlayerPreferencesTest, ACoinBalanceOfAnotherKindIsPlayedFromZeroAndKeptUntilARealOneIsSaved) {
    // Text, real, blob and NULL are the SQLite storage kinds other than integer, one of each.
    const std::vector<std::string> stored = {"'lots'", "12.5", "X'00FF'", "NULL"};
    for (const std::string& value : stored) {
        SCOPED_TRACE(value);
        Launch();
        PlayerPreferences::Bind(nullptr);
        store.reset();
        WriteRaw(path, "coin", value);

        // A new scene and listener for each value, set before the launch because the error is
        // reported while the balance is being loaded.
        Scene scene;
        std::vector<std::string> errors;
        scene.GetTrace().SetListener(
            [](void* context, const Trace::Fields& line) {
                if (line["ev"] == "error") static_cast<std::vector<std::string>*>(context)->push_back(line["what"]);
            },
            &errors);
        PlayerPreferences& prefs = Launch();
        EXPECT_EQ(prefs.GetCoins(), 0);
        // One report per launch is expected, no more, and the balance plays as 0 regardless of
        // what is stored.
        ASSERT_EQ(errors.size(), 1u);
        if (value == "'lots'") EXPECT_NE(errors[0].find("\"lots\""), std::string::npos) << errors[0];

        // Nothing the game knows yet: what the file holds stays.
        prefs.AddCoin(0);
        // Both calls leave the balance at the 0 it was played from, so neither may overwrite the
        // stored value. This differs from a missing key, where adding 0 does write.
        prefs.UpdateCoins(0);
        EXPECT_EQ(RawValue(path, "coin"), value);
        // The first real change, 0 + 15, replaces the odd value with a plain integer.
        prefs.AddCoin(15);
        EXPECT_EQ(RawValue(path, "coin"), "15");
    }
}

} // namespace
