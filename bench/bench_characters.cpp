// Animation and skinning of a street's characters in one frame: 60 characters (pedestrians in
// their idle and walk variants, chasers running, cops and the thief) each advance their state
// machine, pose their bones, and compute the skin matrices of every renderer they wear, as the
// renderer does before drawing. Reports allocations per frame, which must be zero.
#include "AllocationCounter.h"
#include "AllocationGate.h"
#include "app/GameWorld.h"
#include "platform/anim/Animator.h"
#include "platform/kit/CharacterCustomization.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/resources/Template.h"
#include "platform/scene/Scene.h"
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

constexpr int CHARACTERS = 60;
constexpr float FRAME = 1.0f / 60;
constexpr int GATE_FRAMES = 120; // the short run of the test suite
const char* const STATES[] = {"Idle",     "Walk1",    "Walk2",    "Walk3",    "Walk4",
                              "IdleBot1", "IdleBot2", "IdleBot3", "IdleBot4", "IdleBot5",
                              "IdleBot6", "IdleBot7", "Running",  "Angry1",   "Dance2"};

struct Crowd {
    GameWorld world{GameWorld::Options::SceneOnly(3)};
    Scene& scene = world.GetScene();
    std::vector<Animator*> animators;
    std::vector<SkinnedMeshRenderer*> renderers;
    std::vector<glm::mat4> skin;

    Crowd() {
        auto pedestrian = Template::Load("Characters/Prefabs/Pedestrian");
        auto cop = Template::Load("Characters/Prefabs/Cop");
        auto thief = Template::Load("Characters/Prefabs/Thief");
        for (int i = 0; i < CHARACTERS; ++i) {
            const auto& t = i == 0 ? thief : (i % 6 == 0 ? cop : pedestrian);
            GameObject& o =
                scene.Instantiate(*t, glm::vec3((i % 10) * 1.5f, 0, (i / 10) * 3.0f), glm::quat(1, 0, 0, 0));
            scene.Frame(FRAME); // starts: pedestrians are dressed here
            auto* a = o.GetComponent<Animator>();
            a->Play(STATES[i % (sizeof STATES / sizeof STATES[0])], 0, (i % 7) / 7.0f);
            if (i % 4 == 0) a->SetLayerWeight(1 + i % 2, 1);
            animators.push_back(a);
            o.GetComponentsInChildren(renderers, true);
        }
        skin.reserve(SkinnedMeshRenderer::MAX_BONES);
        Frame(); // binds every animator
    }

    void Frame() {
        for (Animator* a : animators)
            a->Evaluate(FRAME);
        for (SkinnedMeshRenderer* r : renderers)
            if (r->mesh) {
                r->ComputeSkinMatrices(skin);
                benchmark::DoNotOptimize(skin.data());
            }
    }
};

void BM_AnimateAndSkinSixtyCharacters(benchmark::State& state) {
    Crowd crowd;
    long long allocated = 0;
    for (auto _ : state) {
        const long long before = allocations.load();
        crowd.Frame();
        allocated += allocations.load() - before;
    }
    state.counters["renderers"] = static_cast<double>(crowd.renderers.size());
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocated), benchmark::Counter::kAvgIterations);
    allocation_gate::Check("sixty characters animated and skinned",
                           static_cast<double>(allocated) / static_cast<double>(state.iterations()));
}

} // namespace

void RegisterBenchmarks(bool quick) {
    auto* b = benchmark::RegisterBenchmark("BM_AnimateAndSkinSixtyCharacters", BM_AnimateAndSkinSixtyCharacters)
                  ->Unit(benchmark::kMicrosecond);
    if (quick) b->Iterations(GATE_FRAMES);
}
