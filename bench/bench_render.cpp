// The cost of drawing a street's worth of props: 2,000 meshes in 20 materials (three low-poly
// shapes) at 720 × 1280 with a sun and its shadows, through Mesa's software renderer off-screen,
// with 4x multisampling (the game's look) and without. Reports draw calls per frame (instancing
// keeps them near the number of materials) and the frame time with the GPU work finished; a
// CPU-only figure for collecting and batching too.
#include "app/GameWorld.h"
#include "platform/camera/Camera.h"
#include "platform/core/GameError.h"
#include "platform/core/Random.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderBatcher.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Scene.h"
#include "platform/window/Window.h"
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

constexpr int WIDTH = 720;
constexpr int HEIGHT = 1280;
constexpr int MESHES = 2000;
constexpr int MATERIALS = 20;
constexpr int SHAPES = 3;
constexpr int WARM_FRAMES = 3;

// A street 8 wide and 200 long seen from behind and above, props scattered along it.
struct PropStreet {
    // The scene alone on a screen of the window's size; the benchmark opens the window.
    static GameWorld::Options WorldOptions() {
        GameWorld::Options o = GameWorld::Options::SceneOnly(3);
        o.width = WIDTH;
        o.height = HEIGHT;
        return o;
    }
    GameWorld world{WorldOptions()};
    Scene& scene = world.GetScene();
    std::vector<std::shared_ptr<Mesh>> shapes;
    std::vector<std::shared_ptr<Material>> materials;

    PropStreet() {
        for (int s = 0; s < SHAPES; ++s)
            shapes.push_back(std::make_shared<Mesh>());
        Primitives::Cube(*shapes[0]);
        Primitives::Sphere(*shapes[1], 0.5f, 16, 10);
        Primitives::Capsule(*shapes[2], 0.5f, 2.0f, 16, 6);
        Random random(9);
        for (int m = 0; m < MATERIALS; ++m) {
            materials.push_back(std::make_shared<Material>());
            materials.back()->color = glm::vec4(random.Value(), random.Value(), random.Value(), 1);
        }
        GameObject& cam = scene.CreateObject("Main Camera");
        cam.tag = "MainCamera";
        cam.GetTransform().SetPosition({0, 8, -6});
        cam.GetTransform().SetEulerAngles({35, 0, 0});
        cam.AddComponent<Camera>();
        GameObject& sun = scene.CreateObject("Sun");
        sun.GetTransform().SetEulerAngles({50, 20, 0});
        sun.AddComponent<Light>();
        for (int i = 0; i < MESHES; ++i) {
            GameObject& o = scene.CreateObject("Prop");
            o.GetTransform().SetPosition({random.Range(-4.0f, 4.0f), 0.5f, random.Range(0.0f, 60.0f)});
            o.GetTransform().SetLocalScale(glm::vec3(random.Range(0.2f, 0.6f)));
            auto& r = o.AddComponent<MeshRenderer>();
            // Each material keeps to one shape, as props of a kind do.
            const int m = i % MATERIALS;
            r.mesh = shapes[m % SHAPES];
            r.SetSharedMaterial(materials[m]);
        }
    }
};

void BM_RenderFrame(benchmark::State& state) {
    std::unique_ptr<Window> window;
    std::unique_ptr<RenderSystem> render;
    try {
        WindowSettings settings;
        settings.hidden = true;
        window = Window::Create(settings);
        render = std::make_unique<RenderSystem>(WIDTH, HEIGHT, static_cast<int>(state.range(0)));
    } catch (const GameError& e) {
        state.SkipWithError(e.what());
        return;
    }
    {
        PropStreet street;
        street.scene.AddSystem(*render);
        for (int i = 0; i < WARM_FRAMES; ++i)
            street.scene.Frame(1.0f / 60);
        render->WaitIdle();
        for (auto _ : state) {
            street.scene.Frame(1.0f / 60);
            render->WaitIdle();
        }
        const RenderStats& s = render->LastFrameStats();
        state.counters["draws"] = s.draws;
        state.counters["shadow_draws"] = s.shadowDraws;
        state.counters["triangles"] = static_cast<double>(s.triangles);
        state.counters["batches"] = s.batches;
        state.SetLabel(render->Describe());
    }
    render.reset();
    window.reset();
}
BENCHMARK(BM_RenderFrame)->ArgName("samples")->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_BatchTwoThousandItems(benchmark::State& state) {
    PropStreet street;
    std::vector<DrawItem> items;
    for (int i = 0; i < MESHES; ++i) {
        DrawItem d;
        d.mesh = street.shapes[(i % MATERIALS) % SHAPES].get();
        d.material = street.materials[i % MATERIALS].get();
        d.model[3] = glm::vec4((i % 40) * 0.2f - 4, 0.5f, (i / 40) * 1.2f, 1);
        d.sortCenter = glm::vec3(d.model[3]);
        items.push_back(d);
    }
    Camera* camera = Camera::Main();
    FrameView view{camera->ViewProjection(), camera->GetTransform().GetPosition(), camera->GetTransform().Forward(),
                   camera->ViewProjection()};
    RenderBatcher batcher;
    for (auto _ : state) {
        batcher.Build(items, view, true);
        benchmark::DoNotOptimize(batcher.Opaque().data());
    }
    state.counters["batches"] = static_cast<double>(batcher.Opaque().size());
    state.counters["shadow_batches"] = static_cast<double>(batcher.ShadowCasters().size());
}
BENCHMARK(BM_BatchTwoThousandItems)->Unit(benchmark::kMicrosecond);

} // namespace
