// The program as tools run it: options, exit statuses and the trace file.
#include "app/CommandLine.h"
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace {

int RunGame(const std::string& args) {
    const std::string cmd = std::string(PP_GAME_BINARY) + " " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::filesystem::path TempFile(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("pickpocket-test-" + std::to_string(::getpid()) + "-" + name);
}

TEST(CommandLineTest, RejectsUnknownOptionsAndBadValues) {
    const std::vector<std::vector<std::string>> bad = {{"--bogus"},
                                                       {"--frames"},
                                                       {"--frames", "ten"},
                                                       {"--frames", "0"},
                                                       {"--size", "720"},
                                                       {"--size", "0x0"},
                                                       {"--safe-area", "1,2,3"},
                                                       {"--seed", "-4"},
                                                       {"--screenshot", "a.png"},
                                                       {"--stats"}};
    for (const auto& args : bad) {
        CommandLine c;
        std::string error;
        EXPECT_FALSE(c.Parse(args, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
    CommandLine c;
    std::string error;
    ASSERT_TRUE(c.Parse({"--headless", "--seed", "7", "--frames", "100", "--size", "360x640", "--safe-area", "0,40,360,560"}, error)) << error;
    EXPECT_EQ(*c.seed, 7u);
    EXPECT_EQ(c.width, 360);
    EXPECT_EQ((*c.safeArea)[1], 40);
}

TEST(ProgramTest, ABadOptionExitsWithTwo) { EXPECT_EQ(RunGame("--headless --frames nope"), 2); }

TEST(ProgramTest, AHeadlessRunWritesATraceAndExitsZero) {
    const auto trace = TempFile("trace.jsonl");
    const auto save = TempFile("save.db");
    ASSERT_EQ(RunGame("--headless --seed 1 --frames 100 --trace " + trace.string() + " --save " + save.string()), 0);
    std::ifstream in(trace);
    ASSERT_TRUE(in.good());
    std::string line;
    while (std::getline(in, line)) {
        const auto j = nlohmann::json::parse(line);
        EXPECT_TRUE(j.contains("frame") && j.contains("t") && j.contains("ev")) << line;
        EXPECT_NE(j["ev"], "error") << line;
    }
    std::filesystem::remove(trace);
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(save.string() + suffix);
}

TEST(ProgramTest, StatsOfAHeadlessRunCountEveryFrameAndOrderTheirPercentiles) {
    const auto stats = TempFile("stats.json");
    const auto save = TempFile("stats-save.db");
    ASSERT_EQ(RunGame("--headless --seed 3 --frames 90 --stats " + stats.string() + " --save " + save.string()), 0);
    std::ifstream in(stats);
    ASSERT_TRUE(in.good());
    const auto j = nlohmann::json::parse(in);
    EXPECT_EQ(j["mode"], "headless");
    EXPECT_EQ(j["frames"], 90);
    // The warm-up frames count for the launch, not for the percentiles.
    EXPECT_EQ(j["measured_frames"], 90 - 30);
    const auto& ms = j["frame_ms"];
    EXPECT_GT(ms["p50"].get<double>(), 0.0);
    EXPECT_LE(ms["p50"].get<double>(), ms["p90"].get<double>());
    EXPECT_LE(ms["p90"].get<double>(), ms["p99"].get<double>());
    EXPECT_LE(ms["p99"].get<double>(), ms["max"].get<double>());
    EXPECT_GT(j["frames_per_second"].get<double>(), 0.0);
    EXPECT_EQ(j["draws"]["max"], 0); // nothing is drawn headless
    EXPECT_GT(j["launch_to_first_frame_s"].get<double>(), 0.0);
    EXPECT_GT(j["peak_rss_mib"].get<double>(), 1.0);
    std::filesystem::remove(stats);
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(save.string() + suffix);
}

TEST(ProgramTest, AStatsFileThatCannotBeWrittenFailsTheRun) {
    const auto save = TempFile("stats-save2.db");
    EXPECT_EQ(RunGame("--headless --frames 5 --stats /nonexistent-folder/stats.json --save " + save.string()), 1);
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(save.string() + suffix);
}

} // namespace
