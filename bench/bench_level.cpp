// The densest street played headless by the autopilot, as `pickpocket --headless --autopilot`
// plays it: the whole game scene (managers, canvas, physics, tweens, silent sound) at 60 frames
// a second of game time. Reports simulated frames per second, and heap allocations in steady
// frames: frames of play in which nothing was created or destroyed and nothing was stolen, hit
// or slowed. A second run plans every frame's drawing as a window would (the draws listed, the
// characters joined, the passes built, at the cheap look and the full one), all but the GL.
#include "AllocationCounter.h"
#include "AllocationGate.h"
#include "app/Autopilot.h"
#include "app/GameWorld.h"
#include "core/GameplayManager.h"
#include "core/RootManager.h"
#include "economy/PlayerPreferences.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/FramePlanner.h"
#include "platform/resources/Template.h"
#include "platform/scene/Scene.h"
#include "platform/text/TextLayout.h"
#include "platform/tween/TweenEngine.h"
#include "player/CharMovement.h"
#include "world/Bot.h"
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <functional>
#include <new>

namespace {

constexpr float FRAME = 1.0f / 60.0f;
constexpr int DENSEST_LEVEL = 5;      // the longest street, the closest rows
constexpr int FRAMES = 6000;          // about three plays of the street
constexpr int GATE_FRAMES = 1200;     // the short run of the test suite: into the first cops and oil
constexpr int PLAN_GATE_FRAMES = 600; // planning the drawing too: slower, so a shorter run

// The game as the runner builds it, on a store in memory saved at level 5.
struct Game {
    GameWorld world{GameWorld::Options{}};
    Scene& scene = world.GetScene();
    Autopilot pilot{scene};

    Game() {
        while (PlayerPreferences::Instance().GetLevel() < DENSEST_LEVEL)
            PlayerPreferences::Instance().IncreaseLevel();
        scene.Instantiate(*Template::Load("Scenes/Main"));
    }
    void Frame() {
        pilot.BeforeFrame(scene.Clock().frameCount);
        scene.Frame(FRAME);
    }
};

// What a frame changed that may allocate by right: objects or bodies made or gone, a contact begun or
// ended (a theft, a hit, oil, a cut), a tween started or finished, coins, the thief's health,
// mud or a stumble, a chaser down on oil.
struct Moment {
    size_t objects = 0, tweens = 0;
    int bodies = 0, fallen = 0;
    int64_t contacts = 0;
    int coins = 0, hp = 0;
    bool muddy = false, stumbling = false, playing = false;

    static Moment Of(GameWorld& world) {
        const GameplayManager& g = *RootManager::gameplayManager;
        Moment m;
        m.objects = world.GetScene().ObjectCount();
        m.tweens = world.Tweens()->ActiveCount();
        m.bodies = world.Physics()->BodyCount();
        m.contacts = world.Physics()->ContactChangeCount();
        for (const Ref<Bot>& bot : g.bots)
            if (const Bot* b = bot.TryGet(); b && b->fell) ++m.fallen;
        m.coins = g.numCoins;
        m.playing = g.gameState == GameState::InGame;
        if (const CharMovement* movement = g.movement.TryGet()) {
            m.hp = movement->charHp;
            m.muddy = movement->isMuddy;
            m.stumbling = movement->isStumble;
        }
        return m;
    }
    bool operator==(const Moment&) const = default;
};

// Plays the street; `alsoEachFrame` runs after each frame's simulation, inside what is counted,
// and returns a count of what it made that may allocate by right (a frame that adds to it is not
// steady).
void PlayTheDensestStreet(benchmark::State& state, const char* gate,
                          const std::function<int64_t(Scene&)>& alsoEachFrame) {
    Game game;
    // Into play: the level is built, the menu appears, the autopilot taps start.
    while (!RootManager::gameplayManager || RootManager::gameplayManager->gameState != GameState::InGame)
        game.Frame();

    int64_t lastBuilt = 0;
    long long frames = 0, steadyFrames = 0, steadyAllocations = 0, playFrames = 0, cleanFrames = 0;
    for (auto _ : state) {
        const Moment before_ = Moment::Of(game.world);
        const bool playing = before_.playing;
        const long long before = allocations.load(std::memory_order_relaxed);
        game.Frame();
        const int64_t built = alsoEachFrame ? alsoEachFrame(game.scene) : 0;
        const long long made = allocations.load(std::memory_order_relaxed) - before;
        ++frames;
        if (playing) ++playFrames;
        const bool rebuilt = built != lastBuilt;
        lastBuilt = built;
        if (playing && Moment::Of(game.world) == before_ && !rebuilt) {
            ++steadyFrames;
            steadyAllocations += made;
            if (made == 0) ++cleanFrames;
        }
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["playing"] = static_cast<double>(playFrames) / static_cast<double>(frames);
    const double perSteadyFrame =
        steadyFrames ? static_cast<double>(steadyAllocations) / static_cast<double>(steadyFrames) : 0.0;
    state.counters["allocs/steady frame"] = perSteadyFrame;
    allocation_gate::Check(gate, perSteadyFrame);
    state.counters["allocation-free steady frames"] =
        steadyFrames ? static_cast<double>(cleanFrames) / static_cast<double>(steadyFrames) : 0.0;
    state.counters["errors"] = game.scene.ErrorCount();
}

void BM_AutopilotOnTheDensestStreet(benchmark::State& state) {
    PlayTheDensestStreet(state, "autopilot on the densest street", nullptr);
}

// Planned for a software renderer's look (discs under the characters) or a GPU's (mapped
// shadows), one look a run: a renderer keeps the level of detail it was last drawn at.
void BM_PlanningTheDensestStreetsFrames(benchmark::State& state) {
    const RenderQuality quality = state.range(0) ? RenderQuality::High : RenderQuality::Low;
    FramePlanner planner(720, 1280, FramePlanner::Look::Of(RenderSettings::For(quality, "", true)));
    PlayTheDensestStreet(state,
                         quality == RenderQuality::High ? "drawing planned at the full look"
                                                        : "drawing planned at the cheap look",
                         [&](Scene& scene) {
                             planner.Plan(scene);
                             benchmark::DoNotOptimize(planner.Batches().Opaque().data());
                             planner.Drawn();
                             // A character joined anew or a crowd rebuilt (something came into
                             // view) makes its mesh; a label whose words changed is laid out anew.
                             return planner.BuildCount() + static_cast<int64_t>(TextLayout::LayoutCount());
                         });
}
} // namespace

void RegisterBenchmarks(bool quick) {
    benchmark::RegisterBenchmark("BM_AutopilotOnTheDensestStreet", BM_AutopilotOnTheDensestStreet)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(quick ? GATE_FRAMES : FRAMES);
    benchmark::RegisterBenchmark("BM_PlanningTheDensestStreetsFrames", BM_PlanningTheDensestStreetsFrames)
        ->ArgName("full_look")
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(quick ? PLAN_GATE_FRAMES : FRAMES);
}
