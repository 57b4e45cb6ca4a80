// The worn set outlives the process: one run of the game buys a hat through the shop screen,
// the next run starts with it on the thief and saves the same worn list again.
#include "economy/PlayerPreferences.h"
#include "platform/store/SqliteStore.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int RunGame(const std::string& args) {
    const std::string cmd = std::string(PP_GAME_BINARY) + " --headless " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ShopRestartTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("pickpocket-shop-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        save = (dir / "save.db").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Stored(const char* key) {
        std::string error;
        auto store = SqliteStore::OpenForReading(save, error);
        EXPECT_TRUE(store) << error;
        return store ? store->GetString(key) : "";
    }

    std::filesystem::path dir;
    std::string save;
};

TEST_F(ShopRestartTest, ABoughtHatIsStillWornAfterARestart) {
    {
        auto store = SqliteStore::Open(save);
        ASSERT_TRUE(store);
        store->SetInt(PlayerPreferences::COIN, 5000);
    }
    // The main menu's shop button, then the second hat cell (the Flat Cap, 2,000 coins).
    const std::filesystem::path script = dir / "buy.txt";
    std::ofstream(script) << "20 down 80 300\n22 up 80 300\n40 down 284 1004\n42 up 284 1004\n";
    ASSERT_EQ(RunGame("--frames 60 --input " + script.string() + " --save " + save), 0);
    EXPECT_EQ(Stored(PlayerPreferences::ITEMS), "0-0,0-1,1-0");
    EXPECT_EQ(Stored(PlayerPreferences::ACTIVE_ITEMS), "1-0,0-1");
    std::string error;
    EXPECT_EQ(SqliteStore::OpenForReading(save, error)->GetInt(PlayerPreferences::COIN), 3000);

    ASSERT_EQ(RunGame("--frames 10 --save " + save), 0);
    EXPECT_EQ(Stored(PlayerPreferences::ACTIVE_ITEMS), "1-0,0-1");
    EXPECT_EQ(Stored(PlayerPreferences::ITEMS), "0-0,0-1,1-0");
}

} // namespace
