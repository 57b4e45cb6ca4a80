// The cost of cops' vision cones on a street lined with buildings: each cone searches every
// 0.2 s and redraws its fan (90°, one ray per degree, three bisection steps per edge) in every
// frame, as a drawn frame asks for it. Frames of 1/60 s; the street without cones is measured too, so the cones' share
// is the difference. Reports the frame time per cone and heap allocations per frame.
#include "AllocationCounter.h"
#include "AllocationGate.h"
#include "app/GameWorld.h"
#include "core/GameLayers.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "world/FieldOfView.h"
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>

namespace {

constexpr float FRAME = 1.0f / 60;
constexpr int GATE_FRAMES = 120; // the short run of the test suite: two dozen searches of each cone
constexpr int HOUSES_PER_SIDE = 16;
constexpr float HOUSE_SPACING = 6.2f;

class ConeStreet {
public:
    GameWorld world{GameWorld::Options::PhysicsOnly(5)}; // the cones cast rays against the façades
    Scene& scene = world.GetScene();
    std::vector<FieldOfView*> cones;

    explicit ConeStreet(int coneCount) {
        // Façades at x = ±7.1 with gaps between the houses, and a few barriers on the street.
        for (int i = 0; i < HOUSES_PER_SIDE; ++i)
            for (float side : {-1.0f, 1.0f})
                Box({side * 9.1f, 2.5f, i * HOUSE_SPACING}, {4, 5, 5});
        for (int i = 0; i < 6; ++i)
            Box({i % 2 ? 1.5f : -1.5f, 0.5f, 8.0f + i * 14}, {2.5f, 1, 0.4f});
        // Cops near the sidewalks, looking across toward the façades and the street.
        Random& random = scene.GetRandom();
        for (int i = 0; i < coneCount; ++i) {
            const float side = i % 2 ? 1.0f : -1.0f;
            const glm::vec3 position(side * random.Range(1.5f, 3.0f), 0, 4.0f + i * 4.5f);
            const float yaw = side * random.Range(30.0f, 150.0f);
            cones.push_back(&Cone(position, yaw));
        }
        for (int i = 0; i < 3; ++i)
            DrawnFrame(); // starts, first drawings, buffers grown
    }

    // A frame as a window draws it: the drawing system asks each shown fan for its mesh.
    void DrawnFrame() {
        scene.Frame(FRAME);
        for (FieldOfView* c : cones)
            c->ViewMesh();
    }

private:
    void Box(const glm::vec3& center, const glm::vec3& size) {
        GameObject& o = scene.CreateObject("Obstacle");
        o.layer = GameLayers::OBSTACLE;
        o.GetTransform().SetPosition(center);
        o.AddComponent<BoxCollider>().SetSize(size);
    }

    FieldOfView& Cone(const glm::vec3& position, float yaw) {
        GameObject& cop = scene.CreateObject("Cop");
        cop.GetTransform().SetPosition(position);
        cop.GetTransform().SetEulerAngles({0, yaw, 0});
        GameObject& sight = scene.CreateObject("Sight", &cop.GetTransform());
        sight.GetTransform().SetLocalPosition({0, 0.06f, 0});
        GameObject& view = scene.CreateObject("FoV", &sight.GetTransform());
        FieldOfView& fov = sight.AddComponent<FieldOfView>();
        fov.isActive = true;
        fov.viewRadius = 6;
        fov.viewAngle = 90;
        fov.meshResolution = 1;
        fov.edgeResolveIterations = 3;
        fov.edgeDstThreshold = 0.5f;
        fov.targetMask = Layers::Mask(GameLayers::PLAYER);
        fov.obstacleMask = Layers::Mask(GameLayers::OBSTACLE);
        fov.viewMeshFilter = Ref<MeshRenderer>(view.AddComponent<MeshRenderer>());
        return fov;
    }
};

void RunFrames(benchmark::State& state, int coneCount) {
    ConeStreet street(coneCount);
    const long long before = allocations.load();
    long long frames = 0;
    for (auto _ : state) {
        street.DrawnFrame();
        ++frames;
    }
    const double perFrame = static_cast<double>(allocations.load() - before) / static_cast<double>(frames);
    state.counters["allocs_per_frame"] = perFrame;
    allocation_gate::Check(std::to_string(coneCount) + " cones beside buildings", perFrame);
    if (coneCount > 0) {
        size_t points = 0;
        for (FieldOfView* c : street.cones)
            points += c->ViewPoints().size();
        state.counters["rim_points_per_cone"] = static_cast<double>(points) / coneCount;
        // Seconds of frame per cone, the street's own share included (subtract BM_StreetWithoutCones).
        state.counters["per_cone"] = benchmark::Counter(static_cast<double>(frames) * coneCount,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

void BM_StreetWithoutCones(benchmark::State& state) {
    RunFrames(state, 0);
}
void BM_ConesBesideBuildings(benchmark::State& state) {
    RunFrames(state, static_cast<int>(state.range(0)));
}

} // namespace

void RegisterBenchmarks(bool quick) {
    auto* bare =
        benchmark::RegisterBenchmark("BM_StreetWithoutCones", BM_StreetWithoutCones)->Unit(benchmark::kMicrosecond);
    auto* cones = benchmark::RegisterBenchmark("BM_ConesBesideBuildings", BM_ConesBesideBuildings)
                      ->Arg(1)
                      ->Arg(20)
                      ->Unit(benchmark::kMicrosecond);
    if (quick) {
        bare->Iterations(GATE_FRAMES);
        cones->Iterations(GATE_FRAMES);
    }
}
