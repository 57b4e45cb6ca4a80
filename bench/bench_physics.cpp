// The cost of one physics step with its callbacks, in a street like the game's: pedestrians
// (capsules whose velocity is set every step) wander among static boxes and trigger volumes,
// bump into them and into each other, and hear every entry, exit and contact.
#include "AllocationCounter.h"
#include "app/GameWorld.h"
#include "platform/core/GameClock.h"
#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Scene.h"
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

// Kept out of line so that the compiler does not pair the inlined free with a built-in new.

namespace {

constexpr int STATIC_BOXES = 200;
constexpr int TRIGGERS = 100;
constexpr float STREET_WIDTH = 8.0f;
constexpr float STREET_METRES_PER_WALKER = 1.0f; // 300 walkers: a street of 300 m
constexpr int SETTLE_STEPS = 50;

class Walker : public Behaviour {
public:
    Rigidbody* body = nullptr;
    float phase = 0;
    float speed = 1;
    long long* events = nullptr;

    // Zig-zags along the street, as a patrolling or chasing pedestrian would, and starts over
    // at its beginning when it reaches the end (a teleport).
    void Steer(float time, float length) {
        Transform& t = GetTransform();
        if (t.GetPosition().z > length) t.SetPosition({t.GetPosition().x, 0, 0});
        body->SetVelocity({std::sin(time * 1.3f + phase) * 2.0f, 0, speed});
    }
    void OnTriggerEnter(Collider&) override { ++*events; }
    void OnTriggerExit(Collider&) override { ++*events; }
    void OnCollisionEnter(const Collision&) override { ++*events; }
    void OnCollisionExit(const Collision&) override { ++*events; }
};

struct Street {
    GameWorld game{GameWorld::Options::PhysicsOnly(11)};
    PhysicsWorld& world = *game.Physics();
    Scene& scene = game.GetScene();
    std::vector<Walker*> walkers;
    long long events = 0;
    float length;

    explicit Street(int walkerCount) : length(walkerCount * STREET_METRES_PER_WALKER) {
        Random random(5);
        GameObject& ground = scene.CreateObject("Street");
        ground.GetTransform().SetPosition({0, -0.5f, length * 0.5f});
        ground.AddComponent<BoxCollider>().SetSize({STREET_WIDTH + 4, 1, length + 20});
        for (int i = 1; i < STATIC_BOXES; ++i) {
            GameObject& box = scene.CreateObject("Barrier");
            box.GetTransform().SetPosition({random.Range(-4.0f, 4.0f), 0.5f, random.Range(0.0f, length)});
            box.AddComponent<BoxCollider>();
        }
        for (int i = 0; i < TRIGGERS; ++i) {
            GameObject& oil = scene.CreateObject("Oil");
            oil.GetTransform().SetPosition({random.Range(-4.0f, 4.0f), 0.5f, random.Range(0.0f, length)});
            auto& volume = oil.AddComponent<BoxCollider>();
            volume.SetSize({2, 1, 2});
            volume.SetTrigger(true);
        }
        for (int i = 0; i < walkerCount; ++i) {
            GameObject& o = scene.CreateObject("Pedestrian");
            o.GetTransform().SetPosition({random.Range(-3.5f, 3.5f), 0, random.Range(0.0f, length)});
            auto& capsule = o.AddComponent<CapsuleCollider>();
            capsule.SetRadius(0.3f);
            capsule.SetHeight(1.8f);
            capsule.SetCenter({0, 0.9f, 0});
            auto& body = o.AddComponent<Rigidbody>();
            body.SetConstraints(RigidbodyConstraints::FreezeRotation);
            auto& walker = o.AddComponent<Walker>();
            walker.body = &body;
            walker.phase = random.Range(0.0f, 6.28f);
            walker.speed = random.Range(0.8f, 5.25f);
            walker.events = &events;
            walkers.push_back(&walker);
        }
        scene.Frame(0); // wake and start everything
        for (int i = 0; i < SETTLE_STEPS; ++i)
            Step(i * GameClock::FIXED_STEP);
    }

    void Step(float time) {
        for (Walker* w : walkers)
            w->Steer(time, length);
        world.FixedStep(scene, GameClock::FIXED_STEP);
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Street street(static_cast<int>(state.range(0)));
    const long long eventsBefore = street.events;
    const long long allocationsBefore = allocations;
    float time = SETTLE_STEPS * GameClock::FIXED_STEP;
    long long steps = 0;
    for (auto _ : state) {
        street.Step(time);
        time += GameClock::FIXED_STEP;
        ++steps;
    }
    const double perStep = 1.0 / static_cast<double>(steps);
    state.counters["callbacks_per_step"] = static_cast<double>(street.events - eventsBefore) * perStep;
    state.counters["allocations_per_step"] = static_cast<double>(allocations - allocationsBefore) * perStep;
    state.counters["touching_pairs"] = street.world.TouchingPairCount();
}
BENCHMARK(BM_PhysicsStep)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

} // namespace
