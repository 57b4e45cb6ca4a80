// The radial progress ring on a sprite of its own: pop-in, a linear sweep of "_Arc2", repeats
// and their callbacks, the early end, and the resting state in between.
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Scene.h"
#include "player/ProgressController.h"
#include "support/TestGame.h"
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test gets a world of its own with one hidden ring that has had its first frame, drives it
// through StartProgress and EndProgress, and steps the scene clock by hand. Results are read back
// from the ring's material, scale and active flag, while the callbacks count into allDone and
// repeats.
class RadialProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject& o = scene.CreateObject("ProgressRing");
        SpriteRenderer& sprite = o.AddComponent<SpriteRenderer>();
        ring = &o.AddComponent<ProgressController>();
        ring->spriteRenderer = Ref<SpriteRenderer>(sprite);
        Frame();
        ASSERT_FALSE(o.IsActiveSelf());
    }
    void Frame() { scene.Frame(1.0f / 60.0f); }
    void Run(double seconds) {
        // The microsecond taken off absorbs rounding in the summed frame times, so Run(0.5) takes
        // 30 frames and not 31.
        const double end = scene.Clock().time + seconds - 1e-6;
        while (scene.Clock().time < end)
            Frame();
    }
    // The fallback of -1 lies outside the 360 to 0 of a sweep, so an arc that was never written
    // cannot pass for a real one.
    float Arc() const { return ring->fillMaterial->GetFloat(ProgressController::ARC_PROPERTY, -1); }
    float Scale() const { return ring->GetTransform().GetLocalScale().x; }
    bool Shown() const { return ring->GetGameObject().IsActiveSelf(); }

    GameWorld world{test_support::SceneWithTweens(3)};
    Scene& scene = world.GetScene();
    ProgressController* ring = nullptr;
    int allDone = 0, repeats = 0;
};

TEST_F(RadialProgressTest, TheRingChangesItsOwnMaterialAndRestsHidden) {
    // Two rings on one shared material: each sweeps its own copy.
    auto shared = std::make_shared<Material>();
    shared->shader = "RadialFill";
    GameObject& other = scene.CreateObject("OtherRing");
    SpriteRenderer& sprite = other.AddComponent<SpriteRenderer>();
    sprite.SetSharedMaterial(shared);
    ProgressController& second = other.AddComponent<ProgressController>();
    second.spriteRenderer = Ref<SpriteRenderer>(sprite);
    // This ring had its first frame in SetUp, so its copy of the new material is fetched by hand;
    // the second ring gets its copy in the Frame below.
    ring->spriteRenderer->SetSharedMaterial(shared);
    ring->fillMaterial = ring->spriteRenderer->GetMaterial();
    Frame();
    ASSERT_TRUE(second.fillMaterial && ring->fillMaterial);
    EXPECT_NE(second.fillMaterial, ring->fillMaterial);
    EXPECT_NE(second.fillMaterial, shared);
    ring->StartProgress(1, 360, 0, nullptr, nullptr, 0);
    Run(0.5);
    EXPECT_LT(Arc(), 360.0f);
    EXPECT_FALSE(shared->HasFloat(ProgressController::ARC_PROPERTY));
    EXPECT_FALSE(second.fillMaterial->HasFloat(ProgressController::ARC_PROPERTY) &&
                 second.fillMaterial->GetFloat(ProgressController::ARC_PROPERTY) < 360.0f);
    ring->EndProgress();
    Run(0.3);
    EXPECT_EQ(Scale(), 0.0f);
    EXPECT_FALSE(Shown());
    // Ending a ring that is not shown does nothing.
    ring->EndProgress();
    Run(0.5);
    EXPECT_FALSE(Shown());
}

TEST_F(RadialProgressTest, ASweepPopsInRunsLinearlyThenHidesWithBothCallbacksOnce) {
    // A repeat count of 0 still means one sweep, from 360 down to 0 in two seconds.
    ring->StartProgress(
        2, 360, 0, [this] { ++allDone; }, [this] { ++repeats; }, 0);
    EXPECT_TRUE(Shown());
    Run(0.3);
    EXPECT_NEAR(Scale(), 0.25f, 1e-3f);
    Run(0.7);
    // The sweep starts with the call and not after the pop-in, so one second of two gives 180. The
    // slack is one frame of sweep, 360 / 120 = 3 degrees.
    EXPECT_NEAR(Arc(), 180.0f, 360.0f / 120 + 1e-3f);
    EXPECT_EQ(allDone, 0);
    Run(1.05);
    EXPECT_EQ(allDone, 1);
    EXPECT_EQ(repeats, 1);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Scale(), 0.0f);
    EXPECT_EQ(Arc(), 360.0f);
}

TEST_F(RadialProgressTest, RepeatsRestartFromTheStartAndReportEachTime) {
    // A count of 3 means three sweeps in all, and the last one reports as a repeat too: after 3.05
    // s repeats is 3 and allDone 1.
    ring->StartProgress(
        1, 360, 0, [this] { ++allDone; }, [this] { ++repeats; }, 3);
    Run(1.5);
    EXPECT_EQ(repeats, 1);
    EXPECT_NEAR(Arc(), 180.0f, 6.0f + 1e-3f); // halfway through the second sweep, from 360 again
    Run(1.55);
    EXPECT_EQ(repeats, 3);
    EXPECT_EQ(allDone, 1);
    EXPECT_FALSE(Shown());
}

TEST_F(RadialProgressTest, EndingEarlyRunsNoCallbackAndShrinksAway) {
    ring->StartProgress(
        2, 360, 0, [this] { ++allDone; }, [this] { ++repeats; }, 0);
    Run(1.0);
    ring->EndProgress();
    EXPECT_EQ(Arc(), 360.0f);
    Run(0.1);
    EXPECT_TRUE(Shown());
    EXPECT_LT(Scale(), 0.25f);
    Run(0.2);
    EXPECT_FALSE(Shown());
    // This passes the two seconds the sweep would have taken, so one that outlived EndProgress
    // would have called back by now.
    Run(1.5);
    EXPECT_EQ(allDone, 0);
    EXPECT_EQ(repeats, 0);
    EXPECT_EQ(Arc(), 360.0f);
}

} // namespace
