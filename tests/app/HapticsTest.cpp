// The whole game, headless, through the autopilot: every theft, hit and death gives a haptic
// tick in its own frame while the haptic switch is on, and none at all once a tap on the
// main menu's haptic button has switched it off.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct HapticCase {
    const char* name;
    bool tapHapticButton; // the main menu's haptic toggle, top left
};

class HapticsTest : public ::testing::TestWithParam<HapticCase> {};

TEST_P(HapticsTest, TheftsHitsAndDeathsTickOnlyWhileTheSwitchIsOn) {
    const fs::path dir =
        fs::temp_directory_path() / ("haptics-" + std::string(GetParam().name) + "-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path trace = dir / "trace.jsonl", input = dir / "input.txt";
    std::ofstream(input) << (GetParam().tapHapticButton ? "20 down 185 1208\n22 up 185 1208\n" : "");
    // Seed 2 robs, is hit three times and dies within two levels.
    const std::string command = std::string(PP_GAME_BINARY) + " --headless --autopilot --seed 2 --levels 2" +
                                " --max-frames 20000 --save " + (dir / "save.db").string() + " --input " +
                                input.string() + " --trace " + trace.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    std::map<long, int> due; // frame → steals, hits and deaths in it
    std::map<long, int> ticks;
    std::map<std::string, int> counts;
    std::ifstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        const auto e = nlohmann::json::parse(line);
        const std::string ev = e["ev"];
        const long frame = e["frame"];
        ++counts[ev];
        if (ev == "steal" || ev == "hit" || ev == "death") ++due[frame];
        if (ev == "haptic") ++ticks[frame];
    }
    ASSERT_GT(counts["steal"], 0);
    ASSERT_GT(counts["hit"], 0);
    ASSERT_GE(counts["death"], 1);
    if (GetParam().tapHapticButton)
        EXPECT_EQ(counts["haptic"], 0);
    else
        EXPECT_EQ(ticks, due);
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Switch, HapticsTest,
                         ::testing::Values(HapticCase{"On", false}, HapticCase{"SwitchedOff", true}),
                         [](const ::testing::TestParamInfo<HapticCase>& info) { return std::string(info.param.name); });

} // namespace
