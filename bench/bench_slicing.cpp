// A blade's cut of each prop the levels' blades cut, as the game carries it out in the frame
// of the blade's contact: the mesh and the solid box cut by a vertical plane through the prop,
// both halves built as complete objects (copies of the prop's behaviours, hull colliders) and
// readied to fly and shrink away, the prop destroyed. A cut happens during play, so it must fit
// in a frame: the budget is 4 ms on one core. The floor beside it is placing a whole prop from
// its template, the work a level does for every prop it builds.
#include "app/GameWorld.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/resources/Template.h"
#include "platform/scene/Scene.h"
#include "platform/slicing/Plane.h"
#include "world/slicing/Sliceable.h"
#include <benchmark/benchmark.h>
#include <string>

namespace {

constexpr float FRAME = 1.0f / 60.0f;
constexpr double BUDGET_MS = 4.0;
const char* const PROPS[] = {"Crate", "Barrel", "FruitStand", "Bin", "FlowerBox"};

struct Street {
    // The scene, its physics world and its tweens.
    static GameWorld::Options WorldOptions() {
        GameWorld::Options o = GameWorld::Options::PhysicsOnly(1);
        o.tweens = true;
        return o;
    }
    GameWorld world{WorldOptions()};
    PhysicsWorld& physics = *world.Physics();
    Scene& scene = world.GetScene();
    GameObject& Place(const std::string& prop) {
        GameObject& o = scene.Instantiate(*Template::Load("Prefabs/Levels/Props/" + prop), glm::vec3(5.5f, 0, 55),
                                          glm::quat(1, 0, 0, 0));
        scene.Frame(FRAME); // started, and standing in the physics world
        return o;
    }
};

void BM_CutAProp(benchmark::State& state) {
    const std::string prop = PROPS[state.range(0)];
    Street street;
    double pieces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GameObject& o = street.Place(prop);
        Sliceable& sliceable = *o.GetComponent<Sliceable>();
        // A blade crossing the street, its edge upright: the plane holds the edge and the motion.
        const Plane plane(glm::vec3(0, 0, 1), o.GetTransform().GetPosition() + glm::vec3(0, 0, 0.07f));
        state.ResumeTiming();
        sliceable.Cut(plane);
        state.PauseTiming();
        pieces += static_cast<double>(street.scene.FindObjectsWithTag("Untagged").size());
        // The pieces go at once, so every cut starts from the same street.
        for (GameObject* piece : street.scene.FindObjectsWithTag("Untagged"))
            street.scene.Destroy(*piece);
        street.scene.Frame(FRAME);
        state.ResumeTiming();
    }
    state.SetLabel(prop);
    state.counters["pieces/cut"] = pieces / static_cast<double>(state.iterations());
    state.counters["budget ms"] = BUDGET_MS;
    state.counters["errors"] = street.scene.ErrorCount();
}
BENCHMARK(BM_CutAProp)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_PlaceAPropFloor(benchmark::State& state) {
    const std::string prop = PROPS[state.range(0)];
    Street street;
    const auto prefab = Template::Load("Prefabs/Levels/Props/" + prop);
    for (auto _ : state) {
        GameObject& o = street.scene.Instantiate(*prefab, glm::vec3(5.5f, 0, 55), glm::quat(1, 0, 0, 0));
        state.PauseTiming();
        street.scene.Destroy(o);
        street.scene.Frame(FRAME);
        state.ResumeTiming();
    }
    state.SetLabel(prop);
}
BENCHMARK(BM_PlaceAPropFloor)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

} // namespace
