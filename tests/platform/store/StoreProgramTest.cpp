// The game program with a store it cannot use as it is: a second copy holds it, or it is damaged.
#include "platform/store/SqliteStore.h"
#include "platform/store/StoreTestSupport.h"
#include "support/GameProcess.h"
#include <csignal>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

namespace {
using store_test::ReadBytes;
using store_test::RunGame;
using store_test::TempFolder;

// Runs the game binary as a child process on a settings store that is locked, damaged or holds odd
// values. It then judges the run by exit status, standard error, the trace (one JSON object a
// line) and what the store holds afterwards. A test first prepares the database at `path`, then
// calls Run(), which returns only when the game has exited, so the trace is complete before
// TraceEvents filters it by event name. One test also keeps a game running in the background and
// has to kill and reap it itself.
std::vector<nlohmann::json> TraceEvents(const std::string& file, const std::string& ev) {
    std::vector<nlohmann::json> events;
    std::istringstream in(ReadBytes(file));
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line);
        if (j["ev"] == ev) events.push_back(j);
    }
    return events;
}

class StoreProgramTest : public ::testing::Test {
protected:
    // Must stay the first member: the three paths below are built from it, and members are
    // initialised in the order they are declared.
    TempFolder folder;
    std::string path = folder.File("settings.db");
    std::string trace = folder.File("trace.jsonl");
    std::string err = folder.File("stderr.txt");

    // The paths are the same on each call, so a test that runs the game twice reads the trace and
    // stderr of the latest run.
    store_test::RunResult Run() {
        return RunGame("--headless --seed 3 --frames 5 --save " + path + " --trace " + trace, err);
    }
};

TEST_F(StoreProgramTest, ASecondCopyRunsOnWithoutSavingAndLeavesTheHeldStoreAlone) {
    // Leaves a settings table with a balance in it, which the raw INSERT below needs and the game
    // later reads.
    SqliteStore::Open(path)->SetInt("coin", 1500);
    sqlite3* first = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &first), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, and the transaction stays open, so
    // `first` holds the store for the whole run. The uncommitted 'held' row stays invisible to
    // other connections.
    ASSERT_EQ(
        sqlite3_exec(first, "BEGIN IMMEDIATE; INSERT INTO settings VALUES ('held', 1);", nullptr, nullptr, nullptr),
        SQLITE_OK);

    const auto run = Run();

    // Only after the run: this gives up the lock and drops the 'held' row, so the store can be
    // opened normally for the checks below.
    sqlite3_exec(first, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(first);
    // It ran to the end, with the store failure reported as the run's error.
    EXPECT_EQ(run.status, 3);
    const std::string message = ReadBytes(err);
    EXPECT_NE(message.find("without saving"), std::string::npos) << message;
    const auto errors = TraceEvents(trace, "error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0]["what"].get<std::string>().find(path), std::string::npos);
    // The balance it played with is the saved one.
    const auto coins = TraceEvents(trace, "coins");
    ASSERT_FALSE(coins.empty());
    EXPECT_EQ(coins[0]["saved"], 1500);

    // A store that is merely locked must not be taken for a damaged one and renamed.
    for (const auto& name : folder.Files())
        EXPECT_EQ(name.find("corrupt"), std::string::npos) << name;
    auto store = SqliteStore::Open(path);
    EXPECT_EQ(store->GetInt("coin"), 1500);
    // A launch that can save writes this key, as the damaged-store test shows with its count of 1,
    // so its absence means the run wrote nothing.
    EXPECT_FALSE(store->HasKey("launch_count")) << "the second copy saved nothing";
}

TEST_F(StoreProgramTest, ADamagedStoreIsMovedAsideAndTheGameStartsFresh) {
    std::string garbage;
    // The text is 22 characters long, so the loop stops after 187 copies, at 4114 bytes. The file
    // does not begin with the header of an SQLite database.
    while (garbage.size() < 4096)
        garbage += "not a settings store; ";
    store_test::WriteBytes(path, garbage);

    const auto run = Run();

    // Unlike the held store, which gives 3, a damaged store that could be replaced does not count
    // as an error of the run.
    EXPECT_EQ(run.status, 0);
    const std::string message = ReadBytes(err);
    EXPECT_NE(message.find("moved aside"), std::string::npos) << message;
    EXPECT_TRUE(TraceEvents(trace, "error").empty());
    int moved = 0;
    // rfind with position 0 can match only at the very start, so this tests for a prefix and
    // leaves the rest of the name open.
    for (const auto& name : folder.Files())
        if (name.rfind("settings.db.corrupt-", 0) == 0) {
            ++moved;
            // The damaged file is kept byte for byte, not repaired or cut short.
            EXPECT_EQ(ReadBytes(folder.File(name)), garbage);
        }
    EXPECT_EQ(moved, 1);
    // A count of 1 shows that a new store was created at the old path and that this run saved to
    // it.
    EXPECT_EQ(SqliteStore::Open(path)->GetInt("launch_count"), 1);
}

} // namespace

namespace {

using test_support::StartGame;

TEST_F(StoreProgramTest, TwoCopiesOfTheGameOnOneStoreNeverBothSave) {
    // The huge frame count keeps this copy running while the second one starts and ends. It gets
    // its own trace file because Run() writes to `trace`.
    const pid_t first = StartGame({"--headless", "--autopilot", "--seed", "4", "--frames", "10000000", "--save", path,
                                   "--trace", folder.File("first.jsonl")});
    // Once the first copy has counted its launch, it holds the store.
    auto launches = [&] {
        std::string error;
        // Opened anew on each call, so each poll sees the current count. A null reader counts as 0
        // launches, and the polling goes on.
        auto reader = SqliteStore::OpenForReading(path, error);
        return reader ? reader->GetInt("launch_count") : 0;
    };
    // Waits at most 600 times 50 ms, about 30 s, for the first copy to save its launch.
    for (int i = 0; i < 600 && launches() == 0; ++i)
        ::usleep(50'000);
    ASSERT_EQ(launches(), 1);

    // Runs while the first copy still holds the store. SIGKILL then gives that copy no chance to
    // tidy up, and waitpid makes sure it is gone before the store is used again.
    const auto second = Run();
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);

    EXPECT_EQ(second.status, 3);
    const std::string message = ReadBytes(err);
    EXPECT_NE(message.find("another copy"), std::string::npos) << message;
    EXPECT_EQ(launches(), 1) << "the second copy saved nothing";
    // Once the first is gone, the next copy saves again.
    EXPECT_EQ(Run().status, 0) << ReadBytes(err);
    // One launch from the first copy and one from the last; the second copy added none.
    EXPECT_EQ(launches(), 2);
}

} // namespace

namespace {

TEST_F(StoreProgramTest, StoredValuesFromAnotherProgramNeverStopTheGame) {
    struct Case {
        const char* name;
        const char* sql;
        int status;
        int level;
    };
    // Levels below 1 are played as level 1, while 2147483647, the largest 32-bit int, must come
    // through unchanged. Only the text value makes the run end with status 3.
    const std::vector<Case> cases = {
        {"a level of 0", "INSERT OR REPLACE INTO settings VALUES ('level', 0)", 0, 1},
        {"a negative level", "INSERT OR REPLACE INTO settings VALUES ('level', -12)", 0, 1},
        {"the largest counters",
         "INSERT OR REPLACE INTO settings VALUES ('launch_count', 2147483647), ('win_count', "
         "2147483647), ('lose_count', 2147483647), ('level', 2147483647)",
         0, 2147483647},
        // Reported, with the text it found, and played from 0.
        {"coins as text", "INSERT OR REPLACE INTO settings VALUES ('coin', 'many')", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the store and trace of the previous case, so no case can pass on old output.
        // Files() returns a list of names made beforehand, so deleting while looping over it is
        // fine.
        for (const auto& name : folder.Files())
            std::filesystem::remove(folder.path / name);
        // Creates the settings table that the raw SQL needs. The balance of 10 stays in place
        // except in the last case, which writes text over it.
        SqliteStore::Open(path)->SetInt("coin", 10);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);

        EXPECT_EQ(Run().status, c.status) << ReadBytes(err);
        const auto built = TraceEvents(trace, "level_built");
        ASSERT_FALSE(built.empty());
        EXPECT_EQ(built[0]["level"], c.level);
        if (c.status == 3) {
            const auto errors = TraceEvents(trace, "error");
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0]["what"].get<std::string>().find("\"many\""), std::string::npos);
            auto store = SqliteStore::Open(path);
            EXPECT_EQ(store->GetString("coin"), "many") << "kept until the game has a balance of its own";
        }
    }
}

} // namespace
