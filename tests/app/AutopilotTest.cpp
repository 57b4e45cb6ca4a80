// The built-in player, as tools run it: a headless run of several levels in a row exits 0,
// builds every level from its template, robs, wins or dies, and reports no error.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

TEST(AutopilotTest, PlaysLevelsInARowFromStartToEndScreen) {
    const auto base = std::filesystem::temp_directory_path() / ("pickpocket-autopilot-" + std::to_string(::getpid()));
    const std::string trace = base.string() + ".jsonl", save = base.string() + ".db";
    const std::string cmd = std::string(PP_GAME_BINARY) + " --headless --seed 3 --levels 3 --max-frames 40000" +
                            " --autopilot --trace " + trace + " --save " + save + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::ifstream in(trace);
    std::string line;
    int levelNumber = 1, ends = 0, steals = 0, starts = 0;
    std::vector<std::string> templates;
    while (std::getline(in, line)) {
        const auto e = nlohmann::json::parse(line);
        const std::string ev = e["ev"];
        EXPECT_NE(ev, "error") << line;
        if (ev == "level_built") {
            levelNumber = e["level"];
            const int expected = (levelNumber - 1) % 5 + 1;
            EXPECT_EQ(e["template"], "Prefabs/Levels/Level" + std::to_string(expected)) << line;
        } else if (ev == "steal") {
            ++steals;
            EXPECT_GE(e["coins"], 10);
            EXPECT_LE(e["coins"], 349);
        } else if (ev == "win" || ev == "death") {
            ++ends;
        } else if (ev == "start") {
            ++starts;
        }
    }
    // Every level it started it also ended, through the end screen.
    EXPECT_EQ(ends, 3);
    EXPECT_EQ(starts, 3);
    EXPECT_GT(steals, 0);
    std::filesystem::remove(trace);
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(save + suffix);
}

} // namespace

namespace {

TEST(AutopilotTest, ItNeverStaysPinnedAgainstABarrier) {
    // On this seed it once pressed itself against a barrier it had overlooked, until the
    // safety stop. A level of its takes about 1,500 frames.
    const auto base = std::filesystem::temp_directory_path() / ("pickpocket-pinned-" + std::to_string(::getpid()));
    const std::string trace = base.string() + ".jsonl", save = base.string() + ".db";
    const std::string cmd = std::string(PP_GAME_BINARY) + " --headless --seed 254 --levels 2 --max-frames 9000" +
                            " --autopilot --trace " + trace + " --save " + save + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "it stalled";
    std::ifstream in(trace);
    long long builtAt = 0, longest = 0;
    for (std::string line; std::getline(in, line);) {
        const auto e = nlohmann::json::parse(line);
        if (e["ev"] == "level_built") builtAt = e["frame"];
        if (e["ev"] == "win" || e["ev"] == "death") longest = std::max(longest, e["frame"].get<long long>() - builtAt);
    }
    EXPECT_LT(longest, 4000) << "a level lasted " << longest << " frames";
    std::filesystem::remove(trace);
    for (const char* suffix : {"", "-wal", "-shm", ".lock"})
        std::filesystem::remove(save + suffix);
}

} // namespace
