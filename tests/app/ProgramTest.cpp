// The program as tools run it: options, exit statuses and the trace file.
#include "app/CommandLine.h"
#include "support/GameProcess.h"
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs the game through the shell and waits for it, with its output thrown away. The arguments are
// pasted in unquoted, so a path with a space would split in two. A status that is not a normal
// exit becomes -1, which equals none of the statuses 0, 1 and 2 the tests expect.
int RunGame(const std::string& args) {
    const std::string cmd = std::string(PP_GAME_BINARY) + " " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Only builds the path and creates nothing. The process id keeps test programs running side by
// side apart; within one process the tests must pick different names or clean up after themselves.
std::filesystem::path TempFile(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("pickpocket-test-" + std::to_string(::getpid()) + "-" + name);
}

TEST(CommandLineTest, RejectsUnknownOptionsAndBadValues) {
    // Each inner list is one whole command line. It covers an unknown option, options with their
    // value left out, values of the wrong form, and values such as 0 frames or 0x0 that are well
    // formed but still refused.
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
        // A fresh object and message for each case, so that text left by an earlier refusal cannot
        // satisfy the check for a message.
        CommandLine c;
        std::string error;
        EXPECT_FALSE(c.Parse(args, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
    CommandLine c;
    std::string error;
    ASSERT_TRUE(c.Parse(
        {"--headless", "--seed", "7", "--frames", "100", "--size", "360x640", "--safe-area", "0,40,360,560"}, error))
        << error;
    // The seed and the safe area are dereferenced, so the parse must have succeeded first; that is
    // why it is asserted above.
    EXPECT_EQ(*c.seed, 7u);
    EXPECT_EQ(c.width, 360);
    EXPECT_EQ((*c.safeArea)[1], 40);
}

TEST(ProgramTest, ABadOptionExitsWithTwo) {
    EXPECT_EQ(RunGame("--headless --frames nope"), 2);
}

TEST(ProgramTest, AHeadlessRunWritesATraceAndExitsZero) {
    const auto trace = TempFile("trace.jsonl");
    const auto save = TempFile("save.db");
    ASSERT_EQ(RunGame("--headless --seed 1 --frames 100 --trace " + trace.string() + " --save " + save.string()), 0);
    std::ifstream in(trace);
    ASSERT_TRUE(in.good());
    std::string line;
    while (std::getline(in, line)) {
        // A malformed line makes parse throw, which fails the test without a check of its own.
        const auto j = nlohmann::json::parse(line);
        EXPECT_TRUE(j.contains("frame") && j.contains("t") && j.contains("ev")) << line;
        EXPECT_NE(j["ev"], "error") << line;
    }
    std::filesystem::remove(trace);
    // The empty suffix is the save itself; the others are the side files SQLite keeps next to a
    // database. Removing a file that does not exist is no error.
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(save.string() + suffix);
}

} // namespace

namespace {

using test_support::StartGame;

TEST(ProgramTest, AKilledRunLeavesATraceOfWholeLines) {
    // SIGKILL cannot be caught, so the process gets no chance to flush or close anything: whatever
    // the trace holds must already have been written out. SIGABRT can be handled, so it may take
    // another path.
    for (const int signal : {SIGKILL, SIGABRT}) {
        SCOPED_TRACE(signal);
        const auto trace = TempFile("killed.jsonl");
        const auto save = TempFile("killed.db");
        // The frame count is far more than the run can reach in this time, so the signal finds the
        // game still playing.
        const pid_t game = StartGame({"--headless", "--autopilot", "--seed", "2", "--frames", "10000000", "--trace",
                                      trace.string(), "--save", save.string()});
        // Until it has played a while: past the start of the first level.
        for (int i = 0; i < 600; ++i) {
            // Opened afresh on each of up to 600 polls, 50 ms apart, so the wait lasts about 30
            // seconds at most. Running out is not an error here; the check for the start event
            // further down catches it.
            std::ifstream in(trace);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Searched as plain text because the last line may be half written while the game
            // runs. The match needs the trace to have no space after the colon.
            if (text.find("\"ev\":\"start\"") != std::string::npos) break;
            ::usleep(50'000);
        }
        ::usleep(300'000);
        ::kill(game, signal);
        ::waitpid(game, nullptr, 0);

        // Read again only after waitpid, when the process is gone and the file can no longer grow.
        std::ifstream in(trace, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n') << "the trace ends with a whole line";
        std::istringstream lines(text);
        int count = 0;
        long long lastFrame = -1;
        for (std::string line; std::getline(lines, line); ++count) {
            // With exceptions off, a bad line gives a discarded value, so the assertion can print
            // the line that broke.
            const auto j = nlohmann::json::parse(line, nullptr, false);
            ASSERT_FALSE(j.is_discarded()) << line;
            lastFrame = j["frame"];
        }
        EXPECT_NE(text.find("\"ev\":\"start\""), std::string::npos);
        EXPECT_GT(lastFrame, 0);
        std::filesystem::remove(trace);
        for (const char* suffix : {"", "-wal", "-shm", ".lock"})
            std::filesystem::remove(save.string() + suffix);
    }
}

TEST(ProgramTest, AScriptThatCannotBePlayedIsABadOption) {
    const auto script = TempFile("script.txt");
    // 1e39 is beyond the range of a float, whose largest value is about 3.4e38. The last script
    // has a zero byte inside a word, so its length of 11 is given; without it the string would end
    // after "0 d".
    const std::vector<std::string> scripts = {"210 move 1e39 300\n", "0 down 360 nan\n", "oops\n",
                                              std::string("0 d\0wn 1 2\n", 11)};
    for (const std::string& text : scripts) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the game starts, and each script replaces the one before.
        std::ofstream(script, std::ios::binary) << text;
        EXPECT_EQ(RunGame("--headless --frames 5 --input " + script.string()), 2) << text;
    }
    // A folder exists but cannot be read as a script, unlike the missing file in the next check.
    EXPECT_EQ(RunGame("--headless --frames 5 --input " + std::filesystem::temp_directory_path().string()), 2);
    EXPECT_EQ(RunGame("--headless --frames 5 --input " + TempFile("no-such-script.txt").string()), 2);
    std::filesystem::remove(script);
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
    // Equal neighbours are allowed, since with 60 measured frames two percentiles can fall on the
    // same value.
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
    // Status 1, not 2: the options themselves are well formed, and it is the output that fails.
    EXPECT_EQ(RunGame("--headless --frames 5 --stats /nonexistent-folder/stats.json --save " + save.string()), 1);
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(save.string() + suffix);
}

// An installed copy: the program in PREFIX/bin and its files in PREFIX/share/pickpocket-dash,
// away from the build tree. The program is a hard link, so it runs from the new place.
TEST(ProgramTest, AnInstalledCopyFindsItsFilesBesideItsPrefix) {
    namespace fs = std::filesystem;
    const fs::path build = fs::path(PP_GAME_BINARY).parent_path();
    // Deep enough below the build tree that the program cannot find that one instead.
    const fs::path top = build / ("installed-test-" + std::to_string(::getpid()));
    const fs::path prefix = top / "usr/local";
    // Clears what an earlier process with the same id may have left, which would make the hard
    // link fail.
    fs::remove_all(top);
    fs::create_directories(prefix / "bin");
    const fs::path share = prefix / "share/pickpocket-dash";
    fs::create_directories(share);
    // As an install lays them out: both resource folders in one, a folder both have (Fonts) merged.
    for (const fs::path& root : {build / "assets", build / "resources"}) {
        if (!fs::is_directory(root)) continue; // the build makes no resource folder of its own today
        for (const fs::directory_entry& e : fs::directory_iterator(root)) {
            const fs::path to = share / e.path().filename();
            // The first root to bring a name gets a single link to its folder. If the second root
            // brings it too, as with Fonts, that link gives way to a real folder holding links to
            // the entries of both.
            if (!fs::exists(to)) {
                fs::create_directory_symlink(fs::canonical(e.path()), to);
                continue;
            }
            // Resolved before the link is removed, because the link is the only record of where
            // the first folder lies.
            const fs::path first = fs::canonical(to);
            fs::remove(to);
            fs::create_directory(to);
            for (const fs::path& from : {first, fs::canonical(e.path())})
                for (const fs::directory_entry& f : fs::directory_iterator(from))
                    fs::create_symlink(fs::canonical(f.path()), to / f.path().filename());
        }
    }
    std::error_code ec;
    // The error code form does not throw, so a file system without hard links leads to a skip
    // instead of a failure.
    fs::create_hard_link(PP_GAME_BINARY, prefix / "bin/pickpocket-dash", ec);
    if (ec) GTEST_SKIP() << "no hard link in the build folder: " << ec.message();
    const auto save = TempFile("installed.db");
    // RunGame is no use here, as it starts the program from the build tree. A raw status of 0
    // means a normal exit with 0.
    EXPECT_EQ(std::system(((prefix / "bin/pickpocket-dash").string() + " --headless --seed 2 --frames 60 --save " +
                           save.string() + " >/dev/null 2>&1")
                              .c_str()),
              0);
    // Without its files the same program fails: it found them from where it ran.
    fs::remove_all(share);
    EXPECT_NE(std::system(((prefix / "bin/pickpocket-dash").string() + " --headless --frames 2 --save " +
                           save.string() + " >/dev/null 2>&1")
                              .c_str()),
              0);
    // Deletes the links without following them, so the build tree's own assets stay.
    fs::remove_all(top);
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(save.string() + suffix);
}

// --assets DIR is searched first: a broken main scene there is the one the game reads.
TEST(ProgramTest, AnAssetsFolderIsSearchedFirst) {
    namespace fs = std::filesystem;
    const auto dir = TempFile("assets");
    fs::create_directories(dir / "Scenes");
    std::ofstream(dir / "Scenes/Main.json") << "{ not json";
    const auto save = TempFile("assets.db");
    EXPECT_NE(RunGame("--headless --frames 2 --assets " + dir.string() + " --save " + save.string()), 0);
    fs::remove(dir / "Scenes/Main.json");
    // The folder is still given but no longer has a main scene, so success shows that files it
    // lacks are found elsewhere.
    EXPECT_EQ(RunGame("--headless --frames 2 --assets " + dir.string() + " --save " + save.string()), 0);
    EXPECT_EQ(RunGame("--headless --frames 2 --assets " + (dir / "missing").string()), 2);
    fs::remove_all(dir);
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(save.string() + suffix);
}

} // namespace
