// Delayed calls: when they come due, keys that wait side by side, are replaced or cancelled,
// and who a call belongs to.
#include "platform/scene/DelayedCalls.h"
#include "platform/core/GameError.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Scene.h"
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class Host : public Behaviour {
public:
    DelayedCalls calls{*this};
    std::function<void()> onUpdate; // runs once, in the next Update

protected:
    void Update() override {
        if (!onUpdate) return;
        auto f = std::move(onUpdate);
        onUpdate = nullptr;
        f();
    }
};

class DelayedCallsTest : public ::testing::Test {
protected:
    static constexpr float FRAME = 1.0f / 60.0f;
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            scene.Frame(FRAME);
    }
    // The frame that is running (frame n runs at n / 60 s), or the next one between frames.
    int Frame() const { return static_cast<int>(scene.Clock().frameCount); }
    // Logs `name` with the frame it ran in.
    DelayedCalls::Action Log(const std::string& name) {
        return [this, name] { log.push_back(name + "@" + std::to_string(Frame())); };
    }

    Scene scene{1};
    Host& host = scene.CreateObject("Host").AddComponent<Host>();
    std::vector<std::string> log;
};

struct DueCase {
    float delay;
    DelayedCalls::Soonest soonest;
    bool ranInTheRequest;
    int framesLater; // the frame it runs in, counted from the request's frame
};

class DelayedCallsDue : public DelayedCallsTest, public ::testing::WithParamInterface<DueCase> {};

// A call comes due with the frame's routines, in the first frame at or after its deadline; with
// no delay it runs inside the request or waits for the next frame, as asked.
TEST_P(DelayedCallsDue, RunsInTheFirstFrameAtOrAfterItsDeadline) {
    const DueCase c = GetParam();
    Frames(2);
    int requested = -1;
    size_t ranInside = 0;
    host.onUpdate = [&] {
        requested = Frame();
        host.calls.After(c.delay, Log("call"), {}, c.soonest);
        ranInside = log.size();
    };
    Frames(c.framesLater + 5);
    EXPECT_EQ(ranInside, c.ranInTheRequest ? 1u : 0u);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "call@" + std::to_string(requested + c.framesLater));
}

INSTANTIATE_TEST_SUITE_P(Delays, DelayedCallsDue,
                         ::testing::Values(DueCase{0.5f, DelayedCalls::Soonest::Now, false, 30},
                                           DueCase{0.5f, DelayedCalls::Soonest::NextFrame, false, 30},
                                           DueCase{0.01f, DelayedCalls::Soonest::Now, false, 1},
                                           DueCase{0.75f, DelayedCalls::Soonest::Now, false, 45},
                                           DueCase{0, DelayedCalls::Soonest::Now, true, 0},
                                           DueCase{-1, DelayedCalls::Soonest::Now, true, 0},
                                           DueCase{0, DelayedCalls::Soonest::NextFrame, false, 1},
                                           DueCase{-1, DelayedCalls::Soonest::NextFrame, false, 1}));

// Calls due in one frame run in the order they were made, among the owner's other routines.
TEST_F(DelayedCallsTest, CallsDueTogetherRunInTheOrderTheyWereMade) {
    host.calls.After(0.2f, Log("a"));
    host.calls.After(0.1f, Log("b"), "key");
    host.StartRoutine([](std::vector<std::string>& out) -> Routine {
        co_await WaitForSeconds{0.1f};
        out.push_back("routine");
    }(log));
    host.calls.After(0.1f, Log("c"));
    Frames(20);
    const std::vector<std::string> expected = {"b@6", "routine", "c@6", "a@12"};
    EXPECT_EQ(log, expected);
}

TEST_F(DelayedCallsTest, KeyedCallsWaitSideBySideUntilTheirKeyIsCancelled) {
    host.calls.After(0.2f, Log("first"), "hide");
    host.calls.After(0.4f, Log("second"), "hide");
    host.calls.After(0.3f, Log("other"), "show");
    EXPECT_TRUE(host.calls.IsPending("hide"));
    Frames(15); // 0.25 s: the first has run, the second still waits
    EXPECT_TRUE(host.calls.IsPending("hide"));
    host.calls.Cancel("hide");
    EXPECT_FALSE(host.calls.IsPending("hide"));
    host.calls.Cancel("nothing"); // a key with no call does nothing
    Frames(30);
    const std::vector<std::string> expected = {"first@12", "other@18"};
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(host.calls.IsPending("show"));
}

// The newer call takes the key: 0.75 s asked 0.5 s after another 0.75 s runs 1.25 s after the
// first request, and the first never runs.
TEST_F(DelayedCallsTest, ANewerCallTakesTheKey) {
    host.calls.Replace("1", 0.75f, Log("a"));
    Frames(31); // up to 0.5 s
    host.calls.Replace("1", 0.75f, Log("b"));
    Frames(60);
    const std::vector<std::string> expected = {"b@75"};
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(host.calls.IsPending("1"));
}

// The key is free while the action runs: an action that asks again under its own key keeps the
// new call; one that fails leaves the key free and the other calls alone.
TEST_F(DelayedCallsTest, TheKeyIsFreedBeforeTheActionRuns) {
    int rounds = 0;
    std::function<void()> again = [&] {
        if (++rounds < 3) host.calls.Replace("loop", 0.1f, again);
    };
    host.calls.Replace("loop", 0.1f, again);
    host.calls.After(
        0.1f, [] { throw InvalidOperationError("broken"); }, "fail");
    host.calls.After(0.2f, Log("after"));
    Frames(30);
    EXPECT_EQ(rounds, 3);
    EXPECT_FALSE(host.calls.IsPending("loop"));
    EXPECT_FALSE(host.calls.IsPending("fail"));
    EXPECT_EQ(scene.ErrorCount(), 1);
    EXPECT_EQ(log.size(), 1u);
}

// A call belongs to the behaviour that holds the calls, not to whoever asked: an asker that is
// destroyed in the same step does not take the call with it; the owner's end does.
TEST_F(DelayedCallsTest, ACallBelongsToItsOwnerNotToTheAsker) {
    Host& asker = scene.CreateObject("Button").AddComponent<Host>();
    Host& doomed = scene.CreateObject("Character").AddComponent<Host>();
    asker.onUpdate = [&] {
        host.calls.After(0.5f, Log("kept"));
        host.calls.After(0.5f, Log("keyed"), "k");
        doomed.calls.After(0.5f, Log("lost"), "k");
        scene.Destroy(asker.GetGameObject());
        scene.Destroy(doomed.GetGameObject());
    };
    Frames(60);
    const std::vector<std::string> expected = {"kept@30", "keyed@30"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(scene.ErrorCount(), 0);
}

TEST_F(DelayedCallsTest, AnEmptyActionIsSkipped) {
    host.calls.After(0, nullptr);
    host.calls.After(0.1f, nullptr, "k");
    Frames(10);
    EXPECT_FALSE(host.calls.IsPending("k"));
    EXPECT_EQ(scene.ErrorCount(), 0);
}

} // namespace
