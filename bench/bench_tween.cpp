// The cost of a frame of the tween engine with 5,000 tweens running, the mix a busy screen
// has: positions, scales, whole turns, colours and numbers through getters and setters, paths,
// and sequences. Endless loops keep every tween running for the whole measurement, and a
// replaced operator new counts allocations: a steady frame must make none.
#include "AllocationCounter.h"
#include "app/GameWorld.h"
#include "platform/render/Material.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenEngine.h"
#include "platform/tween/Tweens.h"
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr float FRAME = 1.0f / 60.0f;
// These frames run in the constructor of Busy, before the benchmark reads the allocation counter,
// so what the first frames allocate is not charged to the steady ones.
constexpr int WARM_UP_FRAMES = 10;

struct Busy {
    static GameWorld::Options WorldOptions() {
        GameWorld::Options o = GameWorld::Options::SceneOnly(1);
        o.tweens = true;
        return o;
    }
    GameWorld world{WorldOptions()};
    Scene& scene = world.GetScene();
    TweenEngine& engine = *world.Tweens();
    // The setters below keep raw pointers into numbers and colours, so both get their full size
    // before the first tween is made; growing them later would leave those pointers dangling.
    std::vector<float> numbers;
    std::vector<glm::vec4> colours;
    std::vector<std::shared_ptr<Material>> materials;

    explicit Busy(int count) {
        numbers.resize(count);
        colours.resize(count, glm::vec4(1.0f));
        for (int i = 0; i < count; ++i)
            materials.push_back(std::make_shared<Material>());
        for (int i = 0; i < count; ++i) {
            Transform& t = scene.CreateObject("Icon").GetTransform();
            // Durations run from 0.5 s to 0.99 s in steps of 0.01 (i = 57 gives 0.57), so the
            // loops do not all turn round in the same frame.
            const float d = 0.5f + 0.01f * static_cast<float>(i % 50);
            // Eight kinds in equal shares: 5,000 objects give 625 of each.
            switch (i % 8) {
            case 0: Tweens::LocalMove(t, {10, 5, 0}, d).SetLoops(-1, LoopType::Yoyo); break;
            case 1: Tweens::LocalMoveY(t, 50, d).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::InOutSine); break;
            case 2: Tweens::Scale(t, 1.15f, d).SetLoops(-1, LoopType::Yoyo); break;
            case 3:
                // A turn of -360 degrees ends in the orientation it began with, so restarting
                // shows no jump, and linear easing keeps the speed even across the seam.
                Tweens::LocalRotate(t, {0, 0, -360}, d, RotateMode::FastBeyond360).SetLoops(-1).SetEase(Ease::Linear);
                break;
            case 4: {
                float* n = &numbers[i];
                Tweens::To([n] { return *n; }, [n](float v) { *n = v; }, 100, d).SetLoops(-1, LoopType::Restart);
                break;
            }
            case 5: {
                glm::vec4* c = &colours[i];
                Tweens::Fade([c] { return *c; }, [c](glm::vec4 v) { *c = v; }, 0.25f, d).SetLoops(-1, LoopType::Yoyo);
                break;
            }
            case 6:
                Tweens::LocalPath(t, {{-10, 5, 0}, {-50, -40, 0}, {140, 5, 0}, {0, 0, 0}}, 2 * d).SetLoops(-1);
                break;
            default: {
                Sequence s = Tweens::NewSequence();
                // The scale joins the material tween and takes half its time; the callback is
                // appended, so it comes after the longer of the two.
                s.Append(Tweens::MaterialFloat(materials[i], "_Arc2", 0, d).SetEase(Ease::Linear))
                    .Join(Tweens::Scale(t, 0.9f, d / 2).SetEase(Ease::OutBounce))
                    .AppendCallback([n = &numbers[i]] { *n += 1; })
                    .SetLoops(-1, LoopType::Yoyo);
                break;
            }
            }
        }
        for (int i = 0; i < WARM_UP_FRAMES; ++i)
            scene.Frame(FRAME);
    }
};

void BM_RunningTweens(benchmark::State& state) {
    Busy busy(static_cast<int>(state.range(0)));
    const long long before = allocations.load();
    for (auto _ : state)
        busy.scene.Frame(FRAME);
    // Taken before the counters are filled in, since adding a named counter can allocate too.
    const long long made = allocations.load() - before;
    state.counters["running"] = static_cast<double>(busy.engine.ActiveCount());
    state.counters["allocs_per_frame"] = static_cast<double>(made) / static_cast<double>(state.iterations());
    // Tests the total and not the average: one allocation in 1,000 frames would show as only 0.001
    // per frame, yet it still fails the run.
    if (made > 0) state.SkipWithError("a steady frame of tweens allocated memory");
}
BENCHMARK(BM_RunningTweens)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace
