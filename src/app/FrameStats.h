#pragma once
// What a run cost, frame by frame, written at its end by `--stats FILE`: the wall-clock time of
// each frame's work (the sleep of the frame-rate cap left out), draw calls, triangles, bone
// uploads and heap allocations per frame (and how many of those the GL driver made), the time
// from launch to the first frame shown, and the peak resident memory. The first frames warm
// caches and compile shaders: they count for the launch, not for the percentiles.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct RenderStats;

class FrameStats {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int WARMUP_FRAMES = 30;

    // `mode` names the run ("window", "headless"). The launch is timed from the program's
    // static initialisation, before main().
    FrameStats(std::string file, std::string mode);

    bool Enabled() const { return !file.empty(); }
    // Called before a frame's work starts, and after it ends (the picture shown, when drawn).
    void BeginFrame();
    void EndFrame(const RenderStats* render);
    void SetRenderer(std::string description) { renderer = std::move(description); }
    // Writes the file; throws when it cannot be written.
    void Write() const;

    // Heap allocations of the whole process so far (GL driver threads included), or -1 when
    // this build does not count them (a sanitizer owns the allocator).
    static long long HeapAllocations();
    // Those asked for by the GL driver's own code since it was found (after the first frame),
    // or -1 when not counted.
    static long long DriverAllocations();

private:
    struct Sample {
        float seconds;
        int draws;
        int shadowDraws;
        int boneUploads;
        int64_t triangles;
        long long allocations;
        long long driverAllocations;
    };
    std::string file, mode, renderer;
    Clock::time_point frameStart;
    double firstFrameSeconds = -1;
    long long allocationsAtStart = 0;
    long long driverAllocationsAtStart = 0;
    bool driverKnown = false;
    std::vector<Sample> samples;
    long long frames = 0;
};
