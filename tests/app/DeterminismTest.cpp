// The same seed and the same input give the same trace, byte for byte: with the autopilot,
// and with a scripted finger.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path TempFile(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("pickpocket-determinism-" + std::to_string(::getpid()) + "-" + name);
}

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One headless run with a fresh store; returns its trace. `environment` goes before the command.
std::string RunTrace(const std::string& args, const std::string& tag, const std::string& environment = "") {
    const std::filesystem::path trace = TempFile(tag + ".jsonl");
    const std::filesystem::path save = TempFile(tag + ".db");
    const std::string cmd = environment + " " + std::string(PP_GAME_BINARY) + " --headless " + args + " --trace " +
                            trace.string() + " --save " + save.string() + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    std::string text = ReadAll(trace);
    std::filesystem::remove(trace);
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(save.string() + suffix);
    return text;
}

TEST(DeterminismTest, TheAutopilotPlaysTheSameRunTwiceForOneSeed) {
    const std::string args = "--seed 5 --levels 1 --max-frames 20000 --autopilot";
    const std::string first = RunTrace(args, "a");
    const std::string second = RunTrace(args, "b");
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first.find("\"ev\":\"steal\""), std::string::npos);
    EXPECT_TRUE(first == second) << "the traces of two runs with seed 5 differ";
    // Another seed plays another run.
    EXPECT_NE(first, RunTrace("--seed 6 --levels 1 --max-frames 20000 --autopilot", "c"));
}

TEST(DeterminismTest, TheAutopilotPlaysTheSameLevelsWhereverTheyLandInMemory) {
    // A new level may be built at the address of the one before. With AddressSanitizer's
    // default, freed memory is never reused; without its quarantine it is at once, as the
    // system's allocator does in a release build (where address randomisation varies it from
    // run to run). Whatever the addresses, the runs are the same.
    const std::string args = "--seed 6 --levels 3 --autopilot";
    const std::string reuse = "ASAN_OPTIONS=\"$ASAN_OPTIONS:quarantine_size_mb=0:thread_local_quarantine_size_kb=0\"";
    auto fresh = std::async(std::launch::async, [&] { return RunTrace(args, "never-reused"); });
    auto reused = std::async(std::launch::async, [&] { return RunTrace(args, "reused-1", reuse); });
    const std::string reference = fresh.get();
    ASSERT_NE(reference.find("\"ev\":\"level_built\",\"level\":3"), std::string::npos) << "three levels were built";
    EXPECT_TRUE(reused.get() == reference) << "a run that reuses freed memory plays differently";
}

TEST(DeterminismTest, AScriptedFingerPlaysTheSameRunTwice) {
    const std::filesystem::path script = TempFile("input.txt");
    {
        std::ofstream out(script);
        // Start, then weave left and right down the street.
        out << "# tap to start\n60 down 360 700\n63 up 360 700\n";
        out << "70 down 360 400\n";
        for (int f = 71; f < 700; ++f)
            out << f << " move " << 360 + static_cast<int>(120 * std::sin(f * 0.05)) << " 400\n";
        out << "700 up 360 400\n";
    }
    const std::string args = "--seed 9 --frames 900 --input " + script.string();
    const std::string first = RunTrace(args, "d");
    const std::string second = RunTrace(args, "e");
    std::filesystem::remove(script);
    ASSERT_NE(first.find("\"ev\":\"start\""), std::string::npos);
    EXPECT_TRUE(first == second) << "the traces of two scripted runs differ";
}

} // namespace
