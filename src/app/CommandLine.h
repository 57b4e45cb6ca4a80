#pragma once
// The command line of the game: what to run, for how long, and where to write.
#include "platform/render/RenderQuality.h"
#include <optional>
#include <string>
#include <vector>

struct CommandLine {
    bool headless = false;
    std::optional<unsigned long long> seed;
    std::optional<long long> frames;
    std::optional<long long> levels;
    std::optional<long long> maxFrames;
    bool autopilot = false;
    std::string inputFile;
    std::string savePath;
    std::string traceFile;
    std::string screenshotFile;
    std::string scene;        // a scene to load instead of the main one
    std::string assetsFolder; // searched before the game's own resource folders
    int width = 720;
    int height = 1280;
    std::string audioWaveFile;
    std::optional<std::vector<int>> safeArea; // x, y, w, h in screen pixels from the bottom-left
    bool printAnalytics = false;
    float fps = 60;
    std::string statsFile; // what the run cost, frame by frame (see FrameStats)
    bool uncapped = false; // a window draws as fast as it can, for measuring
    RenderQuality quality = RenderQuality::Auto;
    bool help = false;

    // Parses argv; on a bad option or value returns false with `error` set.
    bool Parse(const std::vector<std::string>& args, std::string& error);
    static const char* Usage();
};
