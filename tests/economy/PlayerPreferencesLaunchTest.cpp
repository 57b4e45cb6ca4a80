// The saved player data across real runs of the game program.
#include "platform/store/SqliteStore.h"
#include "platform/store/StoreTestSupport.h"
#include <nlohmann/json.hpp>

namespace {
using store_test::TempFolder;

TEST(PlayerPreferencesLaunchTest, EachRunCountsItsLaunchAndReadsTheSavedBalance) {
    TempFolder folder;
    const std::string path = folder.File("settings.db");
    const std::string trace = folder.File("trace.jsonl");
    const std::string run = "--headless --seed 1 --frames 5 --save " + path + " --trace " + trace;

    ASSERT_EQ(store_test::RunGame(run).status, 0);
    {
        auto store = SqliteStore::Open(path);
        EXPECT_EQ(store->GetInt("launch_count"), 1);
        store->SetInt("coin", 4321);
    }

    ASSERT_EQ(store_test::RunGame(run).status, 0);
    EXPECT_EQ(SqliteStore::Open(path)->GetInt("launch_count"), 2);
    // The second run starts from the balance saved before it.
    std::istringstream in(store_test::ReadBytes(trace));
    std::vector<nlohmann::json> coins;
    for (std::string line; std::getline(in, line);)
        if (auto j = nlohmann::json::parse(line); j["ev"] == "coins") coins.push_back(j);
    ASSERT_FALSE(coins.empty());
    EXPECT_EQ(coins[0]["saved"], 4321);
}

} // namespace
