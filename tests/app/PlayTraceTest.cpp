// What the built-in player's runs must never show in their traces, over several seeds: the thief
// standing still in play for more than a second outside a stumble (pinned at an edge, by a
// barrier or by a chaser), a theft, hit or coin after his death, or a chase after the win.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

namespace {

constexpr double STUMBLE_SECONDS = 0.575;
constexpr double STILL_LIMIT_SECONDS = 1.0;
constexpr float SLOW_SPEED = 1.0f; // forward units per second

class PlayTrace : public ::testing::TestWithParam<int> {};

TEST_P(PlayTrace, NoStillThiefNothingAfterDeathNoChaseAfterWin) {
    const int seed = GetParam();
    const auto base = std::filesystem::temp_directory_path() /
                      ("pickpocket-playtrace-" + std::to_string(::getpid()) + "-" + std::to_string(seed));
    const std::string trace = base.string() + ".jsonl", save = base.string() + ".db";
    const std::string cmd = std::string(PP_GAME_BINARY) + " --headless --seed " + std::to_string(seed) +
                            " --levels 2 --max-frames 20000 --autopilot --trace " + trace + " --save " + save +
                            " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::ifstream in(trace);
    std::string line, state = "MainMenu";
    bool dead = false, won = false;
    double lastStumble = -1e9, slowSince = -1, windowStart = -1, windowZ = 0;
    int ends = 0;
    while (std::getline(in, line)) {
        const auto e = nlohmann::json::parse(line);
        const std::string ev = e["ev"];
        const double t = e["t"];
        if (ev == "game_state") {
            state = e["to"];
            if (state == "MainMenu") dead = won = false;
            slowSince = windowStart = -1;
        } else if (ev == "death") {
            dead = true;
            ++ends;
        } else if (ev == "win") {
            won = true;
            ++ends;
        } else if (ev == "stumble") {
            lastStumble = t;
            slowSince = windowStart = -1;
        }
        if (dead) EXPECT_TRUE(ev != "steal" && ev != "hit" && ev != "coins") << "after the death: " << line;
        if (won) EXPECT_NE(ev, "chase") << "after the win: " << line;
        if (ev != "thief" || state != "InGame" || t - lastStumble < STUMBLE_SECONDS) continue;
        // Slow by his speed, or by how far he got: a second must take him a unit forward.
        const float speed = e["vel"][2], z = e["pos"][2];
        if (speed >= SLOW_SPEED)
            slowSince = -1;
        else if (slowSince < 0)
            slowSince = t;
        EXPECT_FALSE(slowSince >= 0 && t - slowSince > STILL_LIMIT_SECONDS)
            << "slow since " << slowSince << ": " << line;
        if (windowStart < 0) {
            windowStart = t;
            windowZ = z;
        } else if (t - windowStart >= STILL_LIMIT_SECONDS) {
            EXPECT_GE(z - windowZ, SLOW_SPEED * STILL_LIMIT_SECONDS) << "since " << windowStart << ": " << line;
            windowStart = t;
            windowZ = z;
        }
    }
    EXPECT_EQ(ends, 2);
    std::filesystem::remove(trace);
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(save + suffix);
}

INSTANTIATE_TEST_SUITE_P(Seeds, PlayTrace, ::testing::Values(3, 7, 11),
                         [](const ::testing::TestParamInfo<int>& info) { return "Seed" + std::to_string(info.param); });

} // namespace
