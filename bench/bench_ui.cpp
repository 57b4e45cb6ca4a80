// The UI's cost in a frame, on the widget sampler (a full menu: panels, sliced buttons, fills,
// sliders, rich labels, an input field and a shop grid of eight cells): the layout pass, the
// collection of the canvas's draws (layout included), a tap's hit test, and a label whose
// number changes every frame (the coin counter counting up). Reports draws, graphics and
// allocations per frame; a steady frame must allocate nothing.
#include "AllocationCounter.h"
#include "app/GameWorld.h"
#include "platform/render/Mesh.h"
#include "platform/resources/Template.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEventSystem.h"
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>
#include <string>

namespace {

struct Sampler {
    // The scene and the UI event system on a phone's screen.
    static GameWorld::Options WorldOptions() {
        GameWorld::Options o = GameWorld::Options::SceneOnly(5);
        o.uiEvents = true;
        o.width = 1080;
        o.height = 2340;
        return o;
    }
    GameWorld world{WorldOptions()};
    UiEventSystem& events = *world.UiEvents();
    Scene& scene = world.GetScene();
    GameObject* root = nullptr;
    OverlayList list;

    Sampler() {
        events.readInputSystem = false;
        root = &scene.Instantiate(*Template::Load("Prefabs/UI/Samples/WidgetSampler"));
        for (int i = 0; i < 3; ++i)
            scene.Frame(1.0f / 60.0f);
        Collect(); // the first collection grows the buffers
    }
    void Collect() {
        list.Clear();
        events.Overlay().CollectOverlay(scene, list);
    }
    RectTransform& Find(const char* name) {
        return *Canvas::FindDeep(root->GetTransform(), name)->GetGameObject().GetComponent<RectTransform>();
    }
};

template <class F> void Measure(benchmark::State& state, F&& frame) {
    long long allocated = 0;
    for (auto _ : state) {
        const long long before = allocations.load();
        frame();
        allocated += allocations.load() - before;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocated), benchmark::Counter::kAvgIterations);
}

void BM_SamplerLayout(benchmark::State& state) {
    Sampler s;
    Canvas& canvas = *s.root->GetComponent<Canvas>();
    Measure(state, [&] { canvas.Layout(); });
}
BENCHMARK(BM_SamplerLayout)->Unit(benchmark::kMicrosecond);

void BM_SamplerCollectDraws(benchmark::State& state) {
    Sampler s;
    Measure(state, [&] { s.Collect(); });
    state.counters["draws"] = s.events.Overlay().LastDrawCount();
    state.counters["graphics"] = s.events.Overlay().LastGraphicCount();
    size_t vertices = 0;
    for (const OverlayDraw& d : s.list.Items())
        vertices += d.mesh->positions.size();
    state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_SamplerCollectDraws)->Unit(benchmark::kMicrosecond);

void BM_TapHitTest(benchmark::State& state) {
    Sampler s;
    const glm::vec2 cell = s.Find("Cell8").ScreenRect().Center();
    Measure(state, [&] { benchmark::DoNotOptimize(s.events.HandlerAt(s.scene, cell)); });
}
BENCHMARK(BM_TapHitTest)->Unit(benchmark::kMicrosecond);

void BM_CountingLabel(benchmark::State& state) {
    Sampler s;
    Text& coins = *s.Find("CollectibleText").GetGameObject().GetComponent<Text>();
    // The counter's texts, made before measuring: writing a number into a label is the game's part.
    std::string numbers[64];
    for (int i = 0; i < 64; ++i)
        numbers[i] = std::to_string(12345 + i * 7);
    int i = 0;
    Measure(state, [&] {
        coins.text = numbers[i++ & 63];
        s.Collect();
    });
}
BENCHMARK(BM_CountingLabel)->Unit(benchmark::kMicrosecond);

} // namespace
