// The UI's calls of a behaviour's own operations by name, which can be cancelled and scheduled
// again.
#include "ui/TimedCalls.h"
#include "platform/core/GameError.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Scene.h"
#include "support/TestGame.h"
#include <gtest/gtest.h>

namespace {

// Gives the tests a behaviour with two named calls: "Hide" notes the game time at which it ran,
// and "Fail" throws. Names are registered in the constructor, so Invoke knows them from the start,
// while the scene is asked for its time only when the call runs.
class Caller : public Behaviour {
public:
    TimedCalls calls{*this};
    std::vector<std::pair<std::string, double>> ran;
    Caller() {
        calls.Register("Hide", [this] { ran.push_back({"Hide", GetScene().Clock().time}); });
        calls.Register("Fail", [] { throw InvalidOperationError("broken"); });
    }
};

class TimedCallsTest : public ::testing::Test {
protected:
    // Steps whole frames of 1/60 s until the time is up. The 1e-6 absorbs rounding in the summed
    // clock, so 0.5 s takes 30 frames and not 31.
    void Run(double seconds) {
        const double end = scene.Clock().time + seconds - 1e-6;
        while (scene.Clock().time < end)
            scene.Frame(1.0f / 60.0f);
    }
    GameWorld world{GameWorld::Options::SceneOnly(1)};
    Scene& scene = world.GetScene();
    Caller& caller = scene.CreateObject("Caller").AddComponent<Caller>();
};

// Cancelled at 0.5 s and scheduled again for 1 s later, the call is due at 1.5 s. Nothing has run
// at 1.4 s, though the first schedule was due at 1.0 s.
TEST_F(TimedCallsTest, CancellingAndSchedulingAgainMovesTheCall) {
    caller.calls.Invoke("Hide", 1.0f);
    EXPECT_TRUE(caller.calls.IsInvoking("Hide"));
    Run(0.5);
    caller.calls.CancelInvoke("Hide");
    EXPECT_FALSE(caller.calls.IsInvoking("Hide"));
    caller.calls.Invoke("Hide", 1.0f);
    Run(0.9);
    EXPECT_TRUE(caller.ran.empty());
    Run(0.2);
    ASSERT_EQ(caller.ran.size(), 1u);
    // A call runs on a frame, so it may come up to one frame late.
    EXPECT_NEAR(caller.ran[0].second, 1.5, 1.0 / 60 + 1e-6);
    EXPECT_FALSE(caller.calls.IsInvoking("Hide"));
}

// A second Invoke does not replace the first, and one CancelInvoke drops both waiting calls, so
// the count stays at 2.
TEST_F(TimedCallsTest, CallsOfOneNameWaitSideBySideUntilCancelled) {
    caller.calls.Invoke("Hide", 0.2f);
    caller.calls.Invoke("Hide", 0.4f);
    Run(0.5);
    EXPECT_EQ(caller.ran.size(), 2u);
    caller.calls.Invoke("Hide", 0.2f);
    caller.calls.Invoke("Hide", 0.4f);
    caller.calls.CancelInvoke("Hide");
    Run(0.5);
    EXPECT_EQ(caller.ran.size(), 2u);
}

// An unknown name throws at once to whoever calls Invoke. An exception inside a running call is
// counted by the scene instead, and the "Hide" due 0.1 s later still runs.
TEST_F(TimedCallsTest, UnknownNamesAreRefusedAndAFailingCallIsReported) {
    EXPECT_THROW(caller.calls.Invoke("Show", 1.0f), KeyNotFoundError);
    caller.calls.Invoke("Fail", 0.1f);
    caller.calls.Invoke("Hide", 0.2f);
    Run(0.3);
    EXPECT_EQ(scene.ErrorCount(), 1);
    EXPECT_EQ(caller.ran.size(), 1u);
    EXPECT_FALSE(caller.calls.IsInvoking("Fail"));
}

TEST_F(TimedCallsTest, CallsEndWithTheirBehaviour) {
    caller.calls.Invoke("Hide", 0.2f);
    // The caller is gone after this, so only the scene's error count may be read.
    scene.Destroy(caller.GetGameObject());
    Run(0.5);
    EXPECT_EQ(scene.ErrorCount(), 0);
}

} // namespace
