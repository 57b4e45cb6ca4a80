// The cost of the frame loop: dispatching the per-frame and per-step hooks to 10,000 behaviours,
// and keeping 10,000 delayed calls pending. Reports heap allocations per frame as well.
#include "AllocationCounter.h"
#include "app/GameWorld.h"
#include "core/AnimationManager.h"
#include "platform/scene/Scene.h"
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>

namespace {

class Ticker : public Behaviour {
public:
    int updates = 0;

protected:
    void Update() override { ++updates; }
    void FixedUpdate() override { ++updates; }
    void LateUpdate() override { ++updates; }
};

constexpr int BEHAVIOURS = 10000;

// One frame of 0.02 s runs exactly one fixed step: three hook calls a behaviour a frame.
void BM_HookDispatch(benchmark::State& state) {
    GameWorld world{GameWorld::Options::SceneOnly(1)};
    Scene& scene = world.GetScene();
    for (int i = 0; i < BEHAVIOURS; ++i)
        scene.CreateObject("ticker").AddComponent<Ticker>();
    for (int i = 0; i < 3; ++i)
        scene.Frame(0.02f);
    const long long before = allocations.load();
    long long frames = 0;
    for (auto _ : state) {
        scene.Frame(0.02f);
        ++frames;
    }
    const double hooks = static_cast<double>(frames) * BEHAVIOURS * 3;
    state.counters["ns_per_hook"] =
        benchmark::Counter(hooks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations.load() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_HookDispatch)->Unit(benchmark::kMicrosecond);

void BM_PendingDelayedCalls(benchmark::State& state) {
    GameWorld world{GameWorld::Options::SceneOnly(1)};
    Scene& scene = world.GetScene();
    auto& manager = scene.CreateObject("AnimationManager").AddComponent<AnimationManager>();
    scene.Frame(0.02f);
    int ran = 0;
    // Far enough in the future that none comes due while measuring.
    for (int i = 0; i < BEHAVIOURS; ++i)
        manager.CallAfter([&ran] { ++ran; }, 1e6f);
    scene.Frame(0.02f);
    const long long before = allocations.load();
    long long frames = 0;
    for (auto _ : state) {
        scene.Frame(0.02f);
        ++frames;
    }
    state.counters["ns_per_call_per_frame"] = benchmark::Counter(
        static_cast<double>(frames) * BEHAVIOURS, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations.load() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_PendingDelayedCalls)->Unit(benchmark::kMicrosecond);

} // namespace
