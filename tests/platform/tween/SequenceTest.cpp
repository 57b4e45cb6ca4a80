// Sequences: where Append, Join, Insert, callbacks and intervals put things on the timeline.
#include "TweenFixture.h"
#include <string>
#include <vector>

namespace {

class SequenceTest : public TweenFixture {
protected:
    std::vector<std::string> log;
    float a = 0, b = 0, c = 0;

    Tween Track(float& v, const std::string& name, float duration) {
        return Tweens::To([&v] { return v; }, [&v](float x) { v = x; }, 1, duration)
            .SetEase(Ease::Linear)
            .OnComplete([this, name] { Note(name); });
    }
    void Note(const std::string& what) {
        log.push_back(what + "@" + std::to_string(static_cast<int>(std::lround(scene.Clock().time * 100))));
    }
};

TEST_F(SequenceTest, PlacesTweensAndCallbacksInTimelineOrder) {
    Sequence s = Tweens::NewSequence();
    s.PrependInterval(0.1f); // nothing yet: only the empty start moves
    s.Append(Track(a, "a", 0.5f));
    s.Join(Track(b, "b", 0.25f));
    s.AppendCallback([this] { Note("cb"); });
    s.AppendInterval(0.25f);
    s.Append(Track(c, "c", 0.25f));
    s.Insert(0.0f, Tweens::DelayedCall(0.05f, [this] { Note("inserted"); }));
    s.PrependInterval(0.1f);
    s.OnComplete([this] { Note("sequence"); });
    EXPECT_NEAR(s.Duration(), 0.2f + 0.5f + 0.25f + 0.25f, 1e-5f);

    Advance(0.45f); // 0.25 into a and b
    EXPECT_NEAR(a, 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(b, 1);
    EXPECT_FLOAT_EQ(c, 0);
    Advance(1);
    const std::vector<std::string> expected = {"inserted@15", "b@45", "a@70", "cb@70", "c@120", "sequence@120"};
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, ATweenStartsFromWhereThoseBeforeItLeftTheValue) {
    // Fade in, then "fade" to the same alpha over a second: the second tween holds.
    Sequence s = Tweens::NewSequence();
    s.Append(Track(a, "in", 0.5f).From(0));
    s.Append(Tweens::To([this] { return a; }, [this](float x) { a = x; }, 1, 1));
    a = 0.2f; // the From above already set 0 at once; this write is what a frame would overwrite
    Advance(0.25f);
    EXPECT_NEAR(a, 0.5f, 1e-3f);
    Advance(0.5f);
    EXPECT_FLOAT_EQ(a, 1);
}

TEST_F(SequenceTest, RestartLoopsRewindEveryChildAndRunCallbacksEachLoop) {
    int callbacks = 0, loops = 0;
    Sequence s = Tweens::NewSequence();
    s.Append(Track(a, "a", 0.5f));
    s.Append(Track(b, "b", 0.5f));
    s.InsertCallback(0, [&] { ++callbacks; });
    s.SetLoops(3).OnStepComplete([&] { ++loops; });
    Advance(1.25f); // a quarter into the second loop
    EXPECT_NEAR(a, 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(b, 0);
    EXPECT_EQ(callbacks, 2);
    Advance(2);
    EXPECT_EQ(loops, 3);
    EXPECT_EQ(callbacks, 3);
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_FLOAT_EQ(b, 1);
}

TEST_F(SequenceTest, YoyoLoopsPlayTheTimelineBackward) {
    Sequence s = Tweens::NewSequence();
    s.Append(Track(a, "a", 0.5f));
    s.Append(Track(b, "b", 0.5f));
    s.SetLoops(2, LoopType::Yoyo);
    Advance(1.25f); // the backward loop is a quarter in: b is halfway back down, a untouched
    EXPECT_NEAR(b, 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(a, 1);
    Advance(0.75f);
    EXPECT_FLOAT_EQ(a, 0);
    EXPECT_FLOAT_EQ(b, 0);
}

TEST_F(SequenceTest, KillAndCompleteActOnTheWholeSequenceById) {
    Sequence s = Tweens::NewSequence();
    s.Append(Track(a, "a", 0.5f)).Append(Track(b, "b", 0.5f)).SetId("FloatOutro");
    Tweens::Complete("FloatOutro");
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_FLOAT_EQ(b, 1);
    EXPECT_EQ((std::vector<std::string>{"a@0", "b@0"}), log);

    Sequence t = Tweens::NewSequence();
    t.Append(Track(c, "c", 0.5f)).SetId("popTextSeq");
    Advance(0.25f);
    Tweens::Kill("popTextSeq");
    Advance(1);
    EXPECT_NEAR(c, 0.5f, 1e-3f);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(engine.ActiveCount(), 0u);
}

TEST_F(SequenceTest, ATweenBelongsToOneSequenceAndAStartedSequenceIsFixed) {
    Tween inner = Track(a, "a", 0.5f);
    Sequence s = Tweens::NewSequence();
    s.Append(inner);
    Sequence other = Tweens::NewSequence();
    EXPECT_THROW(other.Append(inner), InvalidOperationError);
    inner.Kill(); // the sequence owns it now: nothing happens
    Advance(0.25f);
    EXPECT_NEAR(a, 0.5f, 1e-3f);
    EXPECT_THROW(s.AppendInterval(1), InvalidOperationError);
}

} // namespace
