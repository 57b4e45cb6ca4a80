// The whole game, headless, mixing into a wave file: 300 frames are exactly 5 s of sound, and
// the main menu's music is in it from the first frame.
#include "platform/audio/WaveFile.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

float Rms(const WaveFile::Data& w, double from, double to) {
    const int64_t a = static_cast<int64_t>(from * w.sampleRate), b = static_cast<int64_t>(to * w.sampleRate);
    double sum = 0;
    for (int64_t i = a; i < b; ++i)
        for (int c = 0; c < w.channels; ++c) {
            const double v = w.samples[static_cast<size_t>(i * w.channels + c)] / 32768.0;
            sum += v * v;
        }
    return static_cast<float>(std::sqrt(sum / static_cast<double>((b - a) * w.channels)));
}

TEST(GameSoundTest, FiveSecondsOfTheMainMenuAreFiveSecondsOfItsMusic) {
    const fs::path dir = fs::temp_directory_path() / ("game-sound-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path wave = dir / "out.wav", trace = dir / "trace.jsonl";
    const std::string command = std::string(PP_GAME_BINARY) + " --headless --frames 300 --seed 3 --save " +
                                (dir / "save.db").string() + " --audio-wave " + wave.string() + " --trace " +
                                trace.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const WaveFile::Data w = WaveFile::Read(wave);
    EXPECT_EQ(w.sampleRate, 44100);
    EXPECT_EQ(w.samples.size() / w.channels, 220500u); // exactly 5 s

    // The menu track starts at once and fades in over 0.65 s.
    bool menuStarted = false;
    std::ifstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        const auto j = nlohmann::json::parse(line);
        if (j["ev"] == "music" && j["name"] == "MainMenu" && j["op"] == "play") {
            menuStarted = true;
            EXPECT_EQ(j["frame"], 0);
        }
    }
    EXPECT_TRUE(menuStarted);
    const float fadingIn = Rms(w, 0.0, 0.2);
    const float full = Rms(w, 1.0, 5.0);
    EXPECT_GT(full, 0.03f);
    EXPECT_LT(fadingIn, full);
    for (double s = 1; s < 5; s += 0.5)
        EXPECT_GT(Rms(w, s, s + 0.5), 0.5f * full) << "at " << s << " s";
    fs::remove_all(dir);
}

TEST(GameSoundTest, ADeathAndItsFailScreenNeverGoSilentAndNeverClip) {
    // Seed 12 robs, is hit and dies at 10.25 s; the fail screen is up from 12.25 s to the
    // end of the run at 16.7 s. The street bed plays under every screen; the limiter holds the peaks.
    const fs::path dir = fs::temp_directory_path() / ("game-sound-fail-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path wave = dir / "out.wav";
    const std::string command = std::string(PP_GAME_BINARY) +
                                " --headless --autopilot --frames 1000 --seed 12 --save " + (dir / "save.db").string() +
                                " --audio-wave " + wave.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const WaveFile::Data w = WaveFile::Read(wave);
    int peak = 0;
    for (int16_t v : w.samples)
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_LE(20 * std::log10(peak / 32768.0), -1.0);
    const double seconds = static_cast<double>(w.samples.size() / w.channels) / w.sampleRate;
    const float quiet = std::pow(10.0f, -50.0f / 20.0f);
    for (double s = 0.5; s + 1 <= seconds; s += 0.25)
        EXPECT_GT(Rms(w, s, s + 1), quiet) << "at " << s << " s";
    fs::remove_all(dir);
}

} // namespace
