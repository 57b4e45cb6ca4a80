// The program with a finger on the screen from its very first frame, headless and in a window
// (drawn off-screen): it runs to the end, reports no error, and the finger starts the level.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

namespace {

struct FirstFrameRun {
    const char* name;
    const char* script;
    bool window; // drawn into a window (off-screen without a display), else headless
};

class FirstFrameInputProgram : public ::testing::TestWithParam<FirstFrameRun> {};

TEST_P(FirstFrameInputProgram, RunsToItsEndAndTheFingerStartsTheLevel) {
    const FirstFrameRun& c = GetParam();
    const std::string base = (std::filesystem::temp_directory_path() /
                              ("pickpocket-first-frame-" + std::to_string(::getpid()) + "-" + c.name))
                                 .string();
    const std::string input = base + ".txt", trace = base + ".jsonl", save = base + ".db", shot = base + ".png";
    std::ofstream(input) << c.script;
    const std::string mode = c.window ? "--screenshot " + shot : std::string("--headless");
    const std::string cmd = std::string(PP_GAME_BINARY) + " " + mode + " --frames 45 --seed 5 --input " + input +
                            " --trace " + trace + " --save " + save + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "the program died of a signal";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(trace);
    std::string line;
    int starts = 0;
    while (std::getline(in, line)) {
        const auto e = nlohmann::json::parse(line);
        EXPECT_NE(e["ev"], "error") << line;
        starts += e["ev"] == "start";
    }
    EXPECT_EQ(starts, 1);
    for (const std::string& f : {input, trace, shot})
        std::filesystem::remove(f);
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(save + suffix);
}

// A tap in frame 0 comes during the menu's first transition (15 frames) and starts nothing; the
// second one does.
constexpr const char* TAP_IN_FRAME_ZERO = "0 down 360 640\n0 up 360 640\n25 down 360 640\n26 up 360 640\n";
// Held from frame 0, the press clicks the start control when it lifts.
constexpr const char* PRESS_HELD_FROM_FRAME_ZERO = "0 down 360 640\n10 move 340 640\n30 up 340 640\n";

INSTANTIATE_TEST_SUITE_P(Fingers, FirstFrameInputProgram,
                         ::testing::Values(FirstFrameRun{"HeadlessTap", TAP_IN_FRAME_ZERO, false},
                                           FirstFrameRun{"HeadlessHeldPress", PRESS_HELD_FROM_FRAME_ZERO, false},
                                           FirstFrameRun{"WindowClick", TAP_IN_FRAME_ZERO, true}),
                         [](const ::testing::TestParamInfo<FirstFrameRun>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
