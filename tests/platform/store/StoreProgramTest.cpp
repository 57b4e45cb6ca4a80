// The game program with a store it cannot use as it is: a second copy holds it, or it is damaged.
#include "platform/store/SqliteStore.h"
#include "platform/store/StoreTestSupport.h"
#include <nlohmann/json.hpp>
#include <sqlite3.h>

namespace {
using store_test::ReadBytes;
using store_test::RunGame;
using store_test::TempFolder;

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
    TempFolder folder;
    std::string path = folder.File("settings.db");
    std::string trace = folder.File("trace.jsonl");
    std::string err = folder.File("stderr.txt");

    store_test::RunResult Run() {
        return RunGame("--headless --seed 3 --frames 5 --save " + path + " --trace " + trace, err);
    }
};

TEST_F(StoreProgramTest, ASecondCopyRunsOnWithoutSavingAndLeavesTheHeldStoreAlone) {
    SqliteStore::Open(path)->SetInt("coin", 1500);
    sqlite3* first = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &first), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(first, "BEGIN IMMEDIATE; INSERT INTO settings VALUES ('held', 1);", nullptr, nullptr, nullptr),
        SQLITE_OK);

    const auto run = Run();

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

    for (const auto& name : folder.Files())
        EXPECT_EQ(name.find("corrupt"), std::string::npos) << name;
    auto store = SqliteStore::Open(path);
    EXPECT_EQ(store->GetInt("coin"), 1500);
    EXPECT_FALSE(store->HasKey("launch_count")) << "the second copy saved nothing";
}

TEST_F(StoreProgramTest, ADamagedStoreIsMovedAsideAndTheGameStartsFresh) {
    std::string garbage;
    while (garbage.size() < 4096)
        garbage += "not a settings store; ";
    store_test::WriteBytes(path, garbage);

    const auto run = Run();

    EXPECT_EQ(run.status, 0);
    const std::string message = ReadBytes(err);
    EXPECT_NE(message.find("moved aside"), std::string::npos) << message;
    EXPECT_TRUE(TraceEvents(trace, "error").empty());
    int moved = 0;
    for (const auto& name : folder.Files())
        if (name.rfind("settings.db.corrupt-", 0) == 0) {
            ++moved;
            EXPECT_EQ(ReadBytes(folder.File(name)), garbage);
        }
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(SqliteStore::Open(path)->GetInt("launch_count"), 1);
}

} // namespace
