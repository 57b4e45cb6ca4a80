// Finding tweens by id and by target, and what happens when a target or its maker goes away.
#include "TweenFixture.h"
#include "platform/render/Material.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/GameObject.h"
#include <functional>

namespace {

using TweenLookupTest = TweenFixture;

// Checks how tweens are found by id or by target, and what ends them: an explicit Complete or
// Kill, or the loss of what they animate. The tests make tweens, move the clock with Advance, then
// look at the counts the calls return, at completion callbacks and at engine.ActiveCount(), which
// shows whether a tween was left behind. OneShot and OwnershipCase serve the test in which the
// maker of a tween destroys itself in the same Update.
TEST_F(TweenLookupTest, IdsSelectOnlyTheirTweens) {
    float a = 0, b = 0;
    int aDone = 0, bDone = 0;
    Tweens::To([&] { return a; }, [&](float v) { a = v; }, 1, 1).SetId("resetError").OnComplete([&] { ++aDone; });
    Tweens::To([&] { return b; }, [&](float v) { b = v; }, 1, 1).SetId("popTextSeq").OnComplete([&] { ++bDone; });
    Advance(0.25f);
    EXPECT_TRUE(Tweens::IsTweening("resetError"));
    // Complete returns how many tweens it acted on. It sets the end value and runs the callback
    // within the call, with no frame needed in between.
    EXPECT_EQ(Tweens::Complete("resetError"), 1);
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_EQ(aDone, 1);
    EXPECT_FALSE(Tweens::IsTweening("resetError"));
    // An id that nobody uses is no error; the count is simply 0.
    EXPECT_EQ(Tweens::Kill("nothing"), 0);
    EXPECT_EQ(Tweens::TweensWithId("popTextSeq").size(), 1u);
    EXPECT_EQ(Tweens::Kill("popTextSeq"), 1);
    // Kill leaves the value where it stood after 0.25 s and does not run the completion callback.
    EXPECT_LT(b, 1);
    EXPECT_EQ(bDone, 0);
    EXPECT_EQ(engine.ActiveCount(), 0u);
}

TEST_F(TweenLookupTest, RestartByIdThenKillPutsTheObjectsBackAtTheirStart) {
    GameObject& finger = scene.CreateObject("Finger");
    finger.GetTransform().SetLocalPosition({140, -90, 0});
    Tweens::LocalPath(finger.GetTransform(), {{-10, 5, 0}, {185, -40, 0}, {140, -90, 0}}, 2)
        .SetLoops(-1)
        .SetEase(Ease::Linear)
        .SetId("DragFourWaysAnimSeq");
    Advance(0.7f);
    EXPECT_NE(finger.GetTransform().GetLocalPosition(), glm::vec3(140, -90, 0));
    // The order matters: Restart puts the finger back at the start of the path, and Kill then
    // stops it there. Killing first would leave Restart nothing to find, and the finger would stay
    // partway along.
    Tweens::Restart("DragFourWaysAnimSeq");
    Tweens::Kill("DragFourWaysAnimSeq");
    // Half a second more shows that nothing moves the finger any longer.
    Advance(0.5f);
    const glm::vec3 p = finger.GetTransform().GetLocalPosition();
    EXPECT_NEAR(p.x, 140, 1e-3f);
    EXPECT_NEAR(p.y, -90, 1e-3f);
}

TEST_F(TweenLookupTest, TargetsAreTheTransformTheObjectOrTheMaterialTheTweenWorksOn) {
    GameObject& box = scene.CreateObject("Box");
    Transform& t = box.GetTransform();
    auto material = std::make_shared<Material>();
    float alpha = 1;
    Tweens::Scale(t, 1.15f, 1).SetLoops(-1, LoopType::Yoyo);
    Tweens::LocalMoveY(t, 3, 1);
    Tweens::MaterialFloat(material, "_Arc2", 0, 1);
    Tweens::To([&] { return alpha; }, [&](float v) { alpha = v; }, 0, 1).SetTarget(box);

    // Scale and LocalMoveY count under the transform they were given, not under its object. The
    // object has only the tween that names it through SetTarget.
    EXPECT_EQ(Tweens::TweensOf(t).size(), 2u);
    EXPECT_EQ(Tweens::TweensOf(box).size(), 1u);
    EXPECT_TRUE(Tweens::IsTweening(material));
    EXPECT_EQ(Tweens::Kill(material), 1);
    EXPECT_EQ(Tweens::Kill(t), 2);
    // Of the four tweens, the material's one and the transform's two are gone; only the alpha
    // tween is left.
    EXPECT_EQ(engine.ActiveCount(), 1u);
    EXPECT_EQ(Tweens::Rewind(box), 1);
    EXPECT_FLOAT_EQ(alpha, 1);
}

TEST_F(TweenLookupTest, ATweenWhoseTargetIsDestroyedEndsQuietly) {
    GameObject& copy = scene.CreateObject("ShirtCopy");
    int completions = 0;
    Tweens::Scale(copy.GetTransform(), 0.01f, 0.35f).OnComplete([&] { ++completions; });
    Tweens::Move(copy.GetTransform(), {0, 1, 0}, 0.35f);
    Advance(0.1f);
    // Both tweens are 0.1 s into 0.35 s here. They must drop out without writing to the destroyed
    // transform, running the completion or logging a scene error.
    scene.Destroy(copy);
    Advance(0.5f);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(engine.ActiveCount(), 0u);
    EXPECT_EQ(scene.ErrorCount(), 0);
}

TEST_F(TweenLookupTest, ATweenWhoseMaterialIsReleasedEndsQuietly) {
    auto material = std::make_shared<Material>();
    Tweens::MaterialColor(material, "_OutlineColor", glm::vec4(1, 0, 0, 1), 1);
    Advance(0.25f);
    // Drops the last reference, since the tween itself does not keep the material alive. The check
    // comes 0.5 s into a tween of 1 s, so it cannot have ended by running out.
    material.reset();
    Advance(0.25f);
    EXPECT_EQ(engine.ActiveCount(), 0u);
}

// Runs one piece of work in its next Update, then destroys its own object in the same call, as
// the end screen's button does when it sends the game back to the menu.
class OneShot : public Behaviour {
public:
    // Set by the test; while it is empty, Update does nothing and the object lives on.
    std::function<void(OneShot&)> work;
    void Update() override {
        if (!work) return;
        // The work is moved to a local and the member cleared before the call, so it can run only
        // once. The explicit null is needed because a moved-from std::function is not sure to be
        // empty.
        auto w = std::move(work);
        work = nullptr;
        w(*this);
        // Destroyed only after the work has run, so the tween already exists when its maker goes
        // away.
        GetScene().Destroy(GetGameObject());
    }
};

struct OwnershipCase {
    const char* name;
    // Makes the tween inside the maker's Update; `label` is another object's, `own` the maker's.
    std::function<void(Transform& label, OneShot& own, int& completions)> make;
    // True where the tween animates or targets the label, false where it depends on the maker,
    // which is destroyed in the Update that makes the tween.
    bool runsToItsEnd;
};

// A tween belongs to what it animates: the behaviour that happened to be running when it was
// made has no say in how long it lives.
TEST_F(TweenLookupTest, ATweenLivesAsLongAsWhatItAnimatesNotAsItsMaker) {
    const OwnershipCase cases[] = {
        {"another object's transform",
         [](Transform& label, OneShot&, int& n) { Tweens::Scale(label, 2.0f, 0.5f).OnComplete([&n] { ++n; }); }, true},
        {"a getter and setter with another object as target",
         [](Transform& label, OneShot&, int& n) {
             // The getter and setter run long after `make` has returned, so they hold a copy of
             // the pointer. They hide which object is animated, and SetTarget is what ties the
             // tween to the label.
             Transform* t = &label;
             Tweens::To([t] { return t->GetLocalScale().x; }, [t](float v) { t->SetLocalScale(glm::vec3(v)); }, 2.0f,
                        0.5f)
                 .SetTarget(label.GetGameObject())
                 .OnComplete([&n] { ++n; });
         },
         true},
        {"a sequence of another object's tweens",
         [](Transform& label, OneShot&, int& n) {
             // The handle is a local that goes away when `make` returns; the sequence must run on
             // without it. It has no target of its own and depends on those of its tweens.
             Sequence s = Tweens::NewSequence();
             // 0.25 s of scaling and 0.25 s of waiting put the callback at 0.5 s, in line with the
             // other cases.
             s.Append(Tweens::Scale(label, 2.0f, 0.25f)).AppendInterval(0.25f).AppendCallback([&n] { ++n; });
         },
         true},
        {"the maker's own transform",
         [](Transform&, OneShot& own, int& n) {
             Tweens::Scale(own.GetTransform(), 2.0f, 0.5f).OnComplete([&n] { ++n; });
         },
         false},
        {"a delayed call with the maker as target",
         [](Transform&, OneShot& own, int& n) { Tweens::DelayedCall(0.5f, [&n] { ++n; }).SetTarget(own); }, false},
        {"a sequence of the maker's own tweens",
         [](Transform&, OneShot& own, int& n) {
             Sequence s = Tweens::NewSequence();
             // The callback comes after a tween whose transform is gone, so it must never run,
             // although the callback itself does not touch the maker.
             s.Append(Tweens::Scale(own.GetTransform(), 2.0f, 0.5f)).AppendCallback([&n] { ++n; });
         },
         false},
    };
    for (const OwnershipCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& label = scene.CreateObject("CoinLabel");
        OneShot& maker = scene.CreateObject("Button").AddComponent<OneShot>();
        int completions = 0;
        // Only stored here; it runs in the maker's Update during Advance below, while the locals
        // it refers to are still alive.
        maker.work = [&](OneShot& own) { c.make(label.GetTransform(), own, completions); };
        // Twice the 0.5 s that each case needs, so a tween still active afterwards is one that
        // failed to end.
        Advance(1.0f);
        EXPECT_EQ(completions, c.runsToItsEnd ? 1 : 0);
        if (c.runsToItsEnd) EXPECT_FLOAT_EQ(label.GetTransform().GetLocalScale().x, 2.0f);
        EXPECT_EQ(engine.ActiveCount(), 0u);
        EXPECT_EQ(scene.ErrorCount(), 0);
        // Removes the label and runs one frame, so the next case starts with new objects.
        scene.Destroy(label);
        Advance(FRAME);
    }
}

// An endless sequence without a target of its own (a hint that loops for ever) ends once the
// objects of all its tweens are gone, not before.
TEST_F(TweenLookupTest, AnEndlessSequenceEndsWithTheLastOfItsTargets) {
    GameObject& finger = scene.CreateObject("Finger");
    GameObject& flash = scene.CreateObject("Flash");
    Sequence tap = Tweens::NewSequence();
    tap.Append(Tweens::Scale(finger.GetTransform(), 2.0f, 0.25f));
    tap.Append(Tweens::Scale(flash.GetTransform(), 2.0f, 0.25f));
    tap.SetLoops(-1);
    // 0.4 s lies in the second tween, which runs from 0.25 to 0.5 s, so the finger's tween has
    // already played once when the finger is destroyed.
    Advance(0.4f);
    scene.Destroy(finger);
    // Two more loops of 0.5 s pass over the finger's part, and the sequence still has to be active
    // because the flash remains.
    Advance(1.0f);
    EXPECT_TRUE(tap.IsActive());
    scene.Destroy(flash);
    Advance(FRAME * 2);
    EXPECT_FALSE(tap.IsActive());
    EXPECT_EQ(engine.ActiveCount(), 0u);
}

TEST_F(TweenLookupTest, TweensOnInactiveObjectsKeepRunning) {
    GameObject& ring = scene.CreateObject("ProgressRing");
    // Inactive before the tween is made, so the tween has to both start and finish on a
    // switched-off object.
    ring.SetActive(false);
    Tweens::Scale(ring.GetTransform(), 0.25f, 0.25f);
    Advance(0.25f);
    EXPECT_FLOAT_EQ(ring.GetTransform().GetLocalScale().x, 0.25f);
}

TEST_F(TweenLookupTest, CompleteByTargetRunsCompletionsAndKillAllSilencesTheRest) {
    GameObject& label = scene.CreateObject("CollectibleText");
    int completions = 0;
    Tweens::Scale(label.GetTransform(), 2.0f, 1).OnComplete([&] { ++completions; });
    Tweens::LocalMoveX(label.GetTransform(), 5, 1).OnComplete([&] { ++completions; });
    Tweens::Scale(label.GetTransform(), 3.0f, 1).SetLoops(-1).OnComplete([&] { ++completions; });
    // Returns 3 because the endless tween is counted as well, yet that one stays active and runs
    // no completion. KillAll finds it below as the single tween left.
    EXPECT_EQ(Tweens::Complete(label.GetTransform()), 3);
    EXPECT_EQ(completions, 2); // the endless one has no end
    // Compared exactly: completing writes the end value itself, not one reached by interpolation.
    EXPECT_EQ(label.GetTransform().GetLocalPosition().x, 5);
    EXPECT_EQ(Tweens::KillAll(), 1);
    EXPECT_EQ(engine.ActiveCount(), 0u);
}

} // namespace
