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
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"}, {"--frames"}, {"--frames", "ten"}, {"--frames", "0"}, {"--size", "720"}, {"--size", "0x0"},
        {"--safe-area", "1,2,3"}, {"--seed", "-4"}, {"--screenshot", "a.png"}};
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

} // namespace
