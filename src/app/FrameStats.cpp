#include "app/FrameStats.h"

#include "platform/render/RenderStats.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <sys/resource.h>

// Defined by the game's program when it counts allocations (app/exe/CountingMalloc.cpp).
extern "C" long long PickpocketHeapAllocations() __attribute__((weak));
extern "C" long long PickpocketDriverAllocations() __attribute__((weak));
extern "C" void PickpocketSetDriverCode(uintptr_t start, uintptr_t end) __attribute__((weak));

namespace {
template <class T, class Key> double Percentile(std::vector<T> values, double p, Key key) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end(), [&](const T& a, const T& b) { return key(a) < key(b); });
    const size_t i = std::min(values.size() - 1, static_cast<size_t>(std::ceil(p * values.size())) - (p > 0 ? 1 : 0));
    return static_cast<double>(key(values[i]));
}

// Rounded to `decimals` places, so the file reads plainly.
double Round(double v, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

const FrameStats::Clock::time_point launched = FrameStats::Clock::now();

// Where the GL driver's code lies (Mesa's, read from the process's memory map), so that the
// allocations it makes itself can be told from the game's. False where there is no map to read
// or no such driver is loaded.
bool TellDriverCode() {
    if (!PickpocketSetDriverCode) return false;
    std::ifstream maps("/proc/self/maps");
    uintptr_t start = UINTPTR_MAX, end = 0;
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("_dri.so") == std::string::npos && line.find("libgallium") == std::string::npos) continue;
        unsigned long long from = 0, to = 0;
        char perms[5] = {};
        if (std::sscanf(line.c_str(), "%llx-%llx %4s", &from, &to, perms) != 3 || perms[2] != 'x') continue;
        start = std::min<uintptr_t>(start, from);
        end = std::max<uintptr_t>(end, to);
    }
    if (end <= start) return false;
    PickpocketSetDriverCode(start, end);
    return true;
}
} // namespace

FrameStats::FrameStats(std::string f, std::string m) : file(std::move(f)), mode(std::move(m)) {
    if (Enabled()) samples.reserve(1 << 16);
}

long long FrameStats::HeapAllocations() {
    return PickpocketHeapAllocations ? PickpocketHeapAllocations() : -1;
}

long long FrameStats::DriverAllocations() {
    return PickpocketDriverAllocations ? PickpocketDriverAllocations() : -1;
}

void FrameStats::BeginFrame() {
    if (!Enabled()) return;
    frameStart = Clock::now();
    allocationsAtStart = HeapAllocations();
    driverAllocationsAtStart = DriverAllocations();
}

void FrameStats::EndFrame(const RenderStats* render) {
    if (!Enabled()) return;
    const Clock::time_point end = Clock::now();
    if (firstFrameSeconds < 0) firstFrameSeconds = std::chrono::duration<double>(end - launched).count();
    const long long allocations = allocationsAtStart < 0 ? -1 : HeapAllocations() - allocationsAtStart;
    const long long driverAllocations =
        driverAllocationsAtStart < 0 ? -1 : DriverAllocations() - driverAllocationsAtStart;
    // The first frame has brought the GL driver in, if there is one.
    if (frames == 0 && render) driverKnown = TellDriverCode();
    if (frames++ < WARMUP_FRAMES) return;
    // Kept within the reserved room, so that measuring allocates nothing in a long run.
    if (samples.size() == samples.capacity()) return;
    samples.push_back(Sample{std::chrono::duration<float>(end - frameStart).count(), render ? render->draws : 0,
                             render ? render->shadowDraws : 0, render ? render->boneUploads : 0,
                             render ? render->triangles : 0, allocations, driverAllocations});
}

void FrameStats::Write() const {
    if (!Enabled()) return;
    using nlohmann::ordered_json;
    ordered_json out;
    out["mode"] = mode;
    if (!renderer.empty()) out["renderer"] = renderer;
    out["frames"] = frames;
    out["measured_frames"] = samples.size();
    auto seconds = [](const Sample& s) { return s.seconds; };
    double total = 0;
    for (const Sample& s : samples)
        total += s.seconds;
    ordered_json ms;
    for (const auto& [name, p] : {std::pair{"p50", 0.5}, {"p90", 0.9}, {"p99", 0.99}, {"max", 1.0}})
        ms[name] = Round(Percentile(samples, p, seconds) * 1000.0, 3);
    ms["mean"] = samples.empty() ? 0.0 : Round(total / samples.size() * 1000.0, 3);
    out["frame_ms"] = ms;
    out["frames_per_second"] = total > 0 ? Round(samples.size() / total, 1) : 0.0;
    // Per-frame counts as medians (a theft or a spawn makes the odd frame heavier) and maxima.
    auto counts = [&](const char* name, auto key) {
        out[name] = {{"p50", Percentile(samples, 0.5, key)}, {"max", Percentile(samples, 1.0, key)}};
    };
    counts("draws", [](const Sample& s) { return s.draws; });
    counts("shadow_draws", [](const Sample& s) { return s.shadowDraws; });
    counts("triangles", [](const Sample& s) { return s.triangles; });
    counts("bone_uploads", [](const Sample& s) { return s.boneUploads; });
    counts("heap_allocations", [](const Sample& s) { return s.allocations; });
    // Of those, the ones the GL driver's own code asked for.
    if (driverKnown) counts("heap_allocations_by_gl_driver", [](const Sample& s) { return s.driverAllocations; });
    out["launch_to_first_frame_s"] = Round(firstFrameSeconds, 4);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    out["peak_rss_mib"] = Round(usage.ru_maxrss / 1024.0, 1);
    std::ofstream f(file);
    if (!f) throw std::runtime_error("cannot write the stats file " + file);
    f << out.dump(2) << "\n";
}
