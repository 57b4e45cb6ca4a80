// Delayed calls: delays, tags that replace and cancel, and callers that are gone.
#include "core/AnimationManager.h"
#include "core/RootManager.h"
#include "platform/scene/Scene.h"
#include "support/TestGame.h"
#include <gtest/gtest.h>

namespace {

// Checks when AnimationManager runs the actions handed to CallAfter, and what tags, cancelling,
// exceptions and destroyed objects do to them. The fixture puts one manager in a bare scene, and
// the tests step that scene by whole frames and read its clock to measure delays. Caller is for
// the case where the request must come from inside a behaviour's own Update, as in game code.
class Caller : public Behaviour {
public:
    std::function<void()> onUpdate;

protected:
    void Update() override {
        if (onUpdate) {
            // The member is emptied before the action runs, so the action runs once and may set a
            // new onUpdate without losing it.
            auto f = std::move(onUpdate);
            onUpdate = nullptr;
            f();
        }
    }
};

class AnimationManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = &scene.CreateObject("AnimationManager").AddComponent<AnimationManager>();
        // One frame passes before any test starts, so delays are measured from a running clock.
        Frames(1);
    }
    void Frames(int n) { test_support::RunFrames(scene, n); }
    double Now() const { return scene.Clock().time; }

    GameWorld world{GameWorld::Options::SceneOnly(1)};
    // Bound from world, which therefore has to be declared before it.
    Scene& scene = world.GetScene();
    AnimationManager* manager = nullptr;
};

TEST_F(AnimationManagerTest, RegistersItselfOnWakeUp) {
    EXPECT_EQ(RootManager::animManager, manager);
}

TEST_F(AnimationManagerTest, TwoUntaggedCallsWithTheSameActionBothRun) {
    int runs = 0;
    auto action = [&] { ++runs; };
    manager->CallAfter(action, 0.5f);
    manager->CallAfter(action, 0.5f);
    // 0.5 s is 30 frames; one more allows for rounding in the summed frame times.
    Frames(31);
    EXPECT_EQ(runs, 2);
}

TEST_F(AnimationManagerTest, ACallRunsInTheFirstFrameAtOrAfterItsDelay) {
    const double requested = Now();
    double ranAt = -1;
    manager->CallAfter([&] { ranAt = Now(); }, 0.75f);
    // 44 frames are about 0.733 s, just short of the delay. The call is due around frame 45, and
    // two more frames cover it.
    Frames(44);
    EXPECT_LT(ranAt, 0);
    Frames(2);
    EXPECT_NEAR(ranAt - requested, 0.75, 1.0 / 60 + 1e-6);
}

TEST_F(AnimationManagerTest, ANewerTaggedRequestReplacesTheOlder) {
    bool aRan = false;
    double bRanAfter = -1;
    const double first = Now();
    manager->CallAfter([&] { aRan = true; }, 0.75f, 1);
    Frames(30); // 0.5 s
    // The older call was due at 0.75 s, well inside the frames that follow, so it would show if it
    // were still pending. The new delay counts from this request: 0.5 + 0.75 = 1.25 s.
    manager->CallAfter([&] { bRanAfter = Now() - first; }, 0.75f, 1);
    Frames(60);
    EXPECT_FALSE(aRan);
    EXPECT_NEAR(bRanAfter, 1.25, 1.0 / 60 + 1e-6);
    EXPECT_FALSE(manager->HasPendingCall(1));
}

TEST_F(AnimationManagerTest, StopCallCancelsAndFreesTheTag) {
    bool ran = false;
    manager->CallAfter([&] { ran = true; }, 1.0f, 1);
    Frames(30);
    manager->StopCall(1);
    EXPECT_FALSE(manager->HasPendingCall(1));
    // Runs to 1.5 s after the request, past the moment when the cancelled call was due.
    Frames(60);
    EXPECT_FALSE(ran);
    manager->StopCall(7); // an unknown tag does nothing
    bool later = false;
    manager->CallAfter([&] { later = true; }, 0.1f, 1);
    Frames(10);
    EXPECT_TRUE(later);
}

TEST_F(AnimationManagerTest, AnUntaggedCallWithNoDelayRunsBeforeCallAfterReturns) {
    bool ran = false;
    manager->CallAfter([&] { ran = true; }, 0);
    EXPECT_TRUE(ran);
    manager->CallAfter(nullptr, 0); // an empty action is skipped
}

TEST_F(AnimationManagerTest, ATaggedCallWithNoDelayRunsAtOnceAndFreesItsTag) {
    bool ran = false;
    manager->CallAfter([&] { ran = true; }, 0, 1);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(manager->HasPendingCall(1));
}

// A call belongs to the manager, not to whoever asked for it: the end screen's button asks for
// the return to the menu and is destroyed by it. What an action reaches that may go meanwhile,
// it holds through a Ref and checks.
TEST_F(AnimationManagerTest, ACallOutlivesTheBehaviourThatAskedForIt) {
    Caller& caller = scene.CreateObject("button").AddComponent<Caller>();
    GameObject& character = scene.CreateObject("character");
    int ran = 0, touched = 0;
    Ref<GameObject> target(character);
    caller.onUpdate = [&] {
        manager->CallAfter([&] { ++ran; }, 0.5f);
        // The Ref is captured by value, so the action has its own handle to test after the
        // character is gone. It still runs, but adds 0.
        manager->CallAfter([&, target] { touched += target ? 1 : 0; }, 0.5f, 1);
        scene.Destroy(caller.GetGameObject()); // the asker goes in the same call
        scene.Destroy(character);
    };
    Frames(60);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(touched, 0);
    // The tagged action ran and gave its tag back, even though its target no longer existed.
    EXPECT_FALSE(manager->HasPendingCall(1));
    EXPECT_EQ(scene.ErrorCount(), 0);
}

TEST_F(AnimationManagerTest, AnActionThatThrowsLeavesTheOthersAlone) {
    bool other = false;
    manager->CallAfter([] { throw InvalidOperationError("boom"); }, 0.1f, 1);
    manager->CallAfter([&] { other = true; }, 0.2f);
    // 20 frames are about 0.33 s, enough for the throwing call at 0.1 s and the other at 0.2 s.
    Frames(20);
    EXPECT_TRUE(other);
    EXPECT_EQ(scene.ErrorCount(), 1);
    // The tag is freed even when its action throws; otherwise it would look pending for good.
    EXPECT_FALSE(manager->HasPendingCall(1));
}

} // namespace
