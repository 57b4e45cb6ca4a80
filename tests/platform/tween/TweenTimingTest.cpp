// Timing of single tweens: duration, delay, loops, elapsed fraction, and the control calls.
#include "TweenFixture.h"
#include <memory>

namespace {

using TweenTimingTest = TweenFixture;

// A linear run from 0 to 10 in 0.5 s passes 5 at 0.25 s. The last Advance runs well past the end
// to show that a finished tween neither completes again nor keeps updating.
TEST_F(TweenTimingTest, ReachesTheEndValueAfterItsDurationAndCompletesOnce) {
    int updates = 0, completions = 0;
    Tween t =
        TweenValue(10, 0.5f).SetEase(Ease::Linear).OnUpdate([&] { ++updates; }).OnComplete([&] { ++completions; });
    Advance(0.25f);
    EXPECT_NEAR(value, 5, 1e-3f);
    EXPECT_TRUE(t.IsPlaying());
    Advance(0.25f);
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t.IsActive());
    Advance(0.5f);
    EXPECT_EQ(completions, 1);
    // Made between frames: one update in each of the 30 frames that followed.
    EXPECT_EQ(updates, 30);
}

TEST_F(TweenTimingTest, UsesOutQuadWhenNoEaseIsNamed) {
    // OutQuad is 1 - (1 - t)^2, so half the time gives 1 - 0.25 = 0.75. A linear ease would give
    // 0.5 and InQuad 0.25, so this one sample tells the three apart.
    TweenValue(1, 1);
    Advance(0.5f);
    EXPECT_NEAR(value, 0.75f, 1e-3f);
}

TEST_F(TweenTimingTest, CapturesTheStartValueWhenTheDelayEnds) {
    value = 2;
    TweenValue(4, 1).SetDelay(0.5f).SetEase(Ease::Linear);
    Advance(0.25f);
    EXPECT_FLOAT_EQ(value, 2); // untouched while waiting
    value = 0;                 // someone else moves it meanwhile: the tween starts from here
    // The first 0.25 s uses up the rest of the delay and the other 0.5 s plays half the tween:
    // from 0 towards 4 that is 2. Had the start been captured at creation, when the value was 2,
    // the result would be 3.
    Advance(0.25f + 0.5f);
    EXPECT_NEAR(value, 2, 1e-3f);
    Advance(0.5f);
    EXPECT_FLOAT_EQ(value, 4);
}

// One way of looping and the value it must leave behind. The tween runs from 0 to 1, so an even
// number of Yoyo loops ends at 0 and an odd number at 1, while Restart ends at 1 whatever the
// count.
struct LoopCase {
    LoopType type;
    int loops;
    float endValue;
};

class TweenLoopTest : public TweenFixture, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoopTest, PlaysEachLoopAndEndsWhereTheLastLoopEnds) {
    const LoopCase c = GetParam();
    int steps = 0, completions = 0;
    TweenValue(1, 0.6f)
        .SetEase(Ease::Linear)
        .SetLoops(c.loops, c.type)
        .OnStepComplete([&] { ++steps; })
        .OnComplete([&] { ++completions; });
    // A loop count of 0 still plays once, so the expected number of steps is never below 1.
    const int loops = std::max(1, c.loops);
    for (int k = 0; k < loops; ++k) {
        Advance(0.3f);
        // Halfway through any loop the value is halfway, whichever way the loop runs.
        EXPECT_NEAR(value, 0.5f, 1e-3f) << "loop " << k;
        // Now 0.45 s of the loop's 0.6 s have passed, which is three quarters. The halfway sample
        // cannot tell the directions apart, but this one can: 0.75 going forward, 0.25 coming
        // back.
        Advance(0.15f);
        // Loops count from 0 and the first runs forward, so the odd ones run backward under Yoyo.
        const bool backward = c.type == LoopType::Yoyo && k % 2 == 1;
        EXPECT_NEAR(value, backward ? 0.25f : 0.75f, 1e-3f) << "loop " << k;
        Advance(0.15f);
    }
    EXPECT_FLOAT_EQ(value, c.endValue);
    // The last loop reports its step too, next to the single completion of the whole tween.
    EXPECT_EQ(steps, loops);
    EXPECT_EQ(completions, 1);
}

INSTANTIATE_TEST_SUITE_P(Loops, TweenLoopTest,
                         ::testing::Values(LoopCase{LoopType::Restart, 0, 1}, LoopCase{LoopType::Restart, 1, 1},
                                           LoopCase{LoopType::Restart, 3, 1}, LoopCase{LoopType::Yoyo, 2, 0},
                                           LoopCase{LoopType::Yoyo, 3, 1}));

TEST_F(TweenTimingTest, RestartLoopsJumpBackToTheStart) {
    TweenValue(1, 0.5f).SetEase(Ease::Linear).SetLoops(2, LoopType::Restart);
    // The frame after the first loop must carry on into the second: 1/60 s of a 0.5 s loop is 1/30
    // of the way. A tween that held its end value would still show 1 here.
    Advance(0.5f + 1.0f / 60.0f);
    EXPECT_NEAR(value, 1.0f / 30.0f, 1e-3f); // one frame into the second loop
}

TEST_F(TweenTimingTest, ElapsedFractionPerLoopAndOverall) {
    Tween t = TweenValue(1, 1).SetLoops(4, LoopType::Yoyo).SetDelay(0.5f);
    Advance(0.25f);
    EXPECT_FLOAT_EQ(t.ElapsedPercentage(false), 0); // the delay does not count
    // After the delay, 1.25 s have been played: one full loop of 1 s and a quarter of the second.
    // Overall that is 1.25 of 4 loops, or 0.3125. The fractions measure time, so the default ease
    // does not bend them.
    Advance(0.25f + 1.25f);
    EXPECT_NEAR(t.ElapsedPercentage(false), 0.25f, 1e-3f);
    EXPECT_NEAR(t.ElapsedPercentage(true), 1.25f / 4, 1e-3f);
    EXPECT_EQ(t.CompletedLoops(), 1);
    Advance(0.5f); // halfway through the backward loop: still measured from the loop's start
    EXPECT_NEAR(t.ElapsedPercentage(false), 0.75f, 1e-3f);
}

TEST_F(TweenTimingTest, EndlessLoopsNeverCompleteAndCannotBeCompleted) {
    int completions = 0;
    Tween t = TweenValue(1, 0.5f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completions; });
    // Ten seconds are 20 loops of 0.5 s, enough for a wrongly counted loop limit to show.
    Advance(10);
    // With no last loop there is no end to jump to, so the call leaves the tween running.
    t.Complete();
    Advance(1);
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(completions, 0);
    // An endless tween has no total length to divide by, so the overall fraction falls back to
    // that of the current loop.
    EXPECT_NEAR(t.ElapsedPercentage(true), t.ElapsedPercentage(false), 1e-6f);
}

TEST_F(TweenTimingTest, KillStopsWhereItIsWithoutCallbacksUnlessToldToComplete) {
    int killedCompletions = 0, completedCompletions = 0;
    float other = 0;
    Tween killed = TweenValue(1, 1).SetEase(Ease::Linear).OnComplete([&] { ++killedCompletions; });
    // This tween drives its own variable, so the two ways of killing can be told apart by the
    // values they leave.
    Tween completed = Tweens::To([&] { return other; }, [&](float v) { other = v; }, 1, 1).OnComplete([&] {
        ++completedCompletions;
    });
    Advance(0.5f);
    killed.Kill();
    // Passing true first jumps to the end value and runs OnComplete, whereas the plain Kill above
    // leaves its value at 0.5 and stays silent.
    completed.Kill(true);
    Advance(1);
    EXPECT_NEAR(value, 0.5f, 1e-3f);
    EXPECT_EQ(killedCompletions, 0);
    EXPECT_FLOAT_EQ(other, 1);
    EXPECT_EQ(completedCompletions, 1);
}

TEST_F(TweenTimingTest, CompleteJumpsToTheEndOfTheLastLoopAtOnce) {
    int updates = 0, steps = 0, completions = 0;
    Tween t = TweenValue(1, 1)
                  .SetLoops(3, LoopType::Yoyo)
                  .OnUpdate([&] { ++updates; })
                  .OnStepComplete([&] { ++steps; })
                  .OnComplete([&] { ++completions; });
    // The jump counts as a single update, yet each of the three loops still reports its step. The
    // third Yoyo loop runs forward, so the value lands on 1.
    t.Complete(); // before it ever played
    EXPECT_FLOAT_EQ(value, 1);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTimingTest, FromStartsAtTheGivenValueAtOnce) {
    value = 3;
    // The start value is written during the call, before a frame has run, so the old value 3 is
    // never shown.
    TweenValue(1, 1).From(0).SetEase(Ease::Linear);
    EXPECT_FLOAT_EQ(value, 0);
    Advance(1);
    EXPECT_FLOAT_EQ(value, 1);

    value = 3;
    // Without an argument the two ends swap: the value jumps to 1 and travels back to the 3 it
    // held, passing 2 halfway.
    TweenValue(1, 1).From().SetEase(Ease::Linear); // from the end value back to the present one
    EXPECT_FLOAT_EQ(value, 1);
    Advance(0.5f);
    EXPECT_NEAR(value, 2, 1e-3f);
    Advance(0.5f);
    EXPECT_FLOAT_EQ(value, 3);
}

TEST_F(TweenTimingTest, RelativeEndIsAnOffsetFromTheStart) {
    value = 5;
    // The end becomes 5 + 2 = 7; taken as an absolute value it would be 2.
    TweenValue(2, 1).SetRelative();
    Advance(1);
    EXPECT_FLOAT_EQ(value, 7);
}

TEST_F(TweenTimingTest, RestartAndRewindReturnToTheStartValues) {
    Tween t = TweenValue(1, 1).SetEase(Ease::Linear).SetDelay(0.25f);
    // A quarter second of delay, then half of the 1 s tween.
    Advance(0.75f);
    EXPECT_NEAR(value, 0.5f, 1e-3f);
    t.Restart(); // its delay counts again
    EXPECT_FLOAT_EQ(value, 0);
    // This only uses up the renewed delay. If Restart skipped it, the value would already be 0.25.
    Advance(0.25f);
    EXPECT_NEAR(value, 0, 1e-6f);
    Advance(0.5f);
    EXPECT_NEAR(value, 0.5f, 1e-3f);

    t.Rewind();
    EXPECT_FLOAT_EQ(value, 0);
    Advance(1);
    EXPECT_FLOAT_EQ(value, 0); // rewound tweens wait, paused
    EXPECT_FALSE(t.IsPlaying());
    t.Play();
    // Play after Rewind waits through the delay again before the value moves.
    Advance(0.25f + 0.5f);
    EXPECT_NEAR(value, 0.5f, 1e-3f);
}

TEST_F(TweenTimingTest, ZeroDurationSetsTheValueWithinTheFrame) {
    int completions = 0;
    TweenValue(1, 0).OnComplete([&] { ++completions; });
    // One frame is enough for both the value and the completion, and a length of zero must not
    // lead to a division by it.
    scene.Frame(FRAME);
    EXPECT_FLOAT_EQ(value, 1);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTimingTest, HandlesOutliveTheirTweenAndTheEngine) {
    Tween done = TweenValue(1, 0.1f);
    Advance(0.5f);
    EXPECT_FALSE(done.IsActive());
    done.SetEase(Ease::Linear).SetLoops(3).Kill(); // all quietly nothing
    // A finished tween cannot be revived through its handle; the calls are ignored and the
    // fraction reads 0.
    done.Restart();
    EXPECT_EQ(done.ElapsedPercentage(), 0);

    // A new tween in the same slot is not reachable through the old handle.
    Tween fresh = TweenValue(2, 1);
    done.Kill();
    EXPECT_TRUE(fresh.IsActive());

    // The scene is declared outside the block because the engine refers to it and must be
    // destroyed first.
    auto other = std::make_unique<Scene>(3);
    Tween orphan;
    {
        TweenEngine shortLived(*other);
        float x = 0;
        orphan = Tweens::To([&x] { return x; }, [&x](float v) { x = v; }, 1, 1);
        EXPECT_TRUE(orphan.IsActive());
    }
    EXPECT_FALSE(orphan.IsActive());
    // Both x and the engine are gone by now. The handle must notice this and not call the setter,
    // which would write through a dangling reference.
    orphan.Complete();
    orphan.Kill(true);
}

TEST_F(TweenTimingTest, CallbacksFailAloneAndTheTweenGoesOn) {
    int completions = 0;
    TweenValue(1, 0.5f).OnUpdate([] { throw std::runtime_error("update broke"); }).OnComplete([&] { ++completions; });
    // The update callback throws while the tween plays, but neither the value nor OnComplete may
    // suffer from it.
    Advance(0.5f);
    EXPECT_FLOAT_EQ(value, 1);
    EXPECT_EQ(completions, 1);
    EXPECT_GT(scene.ErrorCount(), 0);
}

TEST_F(TweenTimingTest, AFailingSetterIsReportedOnceAndEndsTheTween) {
    Tween t = Tweens::To([] { return 0.0f; }, [](float) { throw std::runtime_error("no label"); }, 1, 1);
    // Half a second spans many frames, so an error count of exactly 1 shows that the setter was
    // not tried again after its first failure.
    Advance(0.5f);
    EXPECT_EQ(scene.ErrorCount(), 1);
    EXPECT_FALSE(t.IsActive());
}

} // namespace
