// SetAnimation: repeats, trigger resets, hand layers fading through the one shared delayed-call
// tag, parameters, non-interruptible entries, and the variants each character draws on wake-up.
#include "player/CharAnimator.h"
#include "core/AnimationManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/resources/Resources.h"
#include "support/TestGame.h"
#include <gtest/gtest.h>

namespace {

// Sends animation requests to characters in a bare scene and reads the result from their Animator:
// pending triggers, layer weights, parameters and the current state. A trigger set by SetAnimation
// can be seen until a frame lets the state machine take it, so the tests check it before running
// frames. The same frames also move the delayed fade-outs of the hand layers forward, at 60 to the
// second. SetUp creates the AnimationManager first, then the thief, and runs one frame before each
// test begins.
class CharAnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.CreateObject("AnimationManager").AddComponent<AnimationManager>();
        thief = &Character();
        Frames(1);
    }

    // The Animator gets its controller before CharAnimator is added, so the state machine is in
    // place by then. The scene owns the object, and callers hold only a reference.
    CharAnimator& Character() {
        GameObject& o = scene.CreateObject("Character");
        o.AddComponent<Animator>().SetController(Resources::Instance().Load<AnimatorController>("Animations/Thief"));
        return o.AddComponent<CharAnimator>();
    }
    // Dereferences without a check, so use it only for characters made by Character().
    Animator& Anim(CharAnimator& c) { return *c.animator; }
    void Frames(int n) { test_support::RunFrames(scene, n); }
    // The -1 stands where a parameter's value would go. The two false flags are the ones the dance
    // request further down turns on to insist and to start at a random point.
    void Request(CharAnimator& c, AnimationType t, int layer = 0) { c.SetAnimation(t, -1, true, false, false, layer); }

    // Must stay above scene, which is bound from it: members are initialised in the order of their
    // declaration.
    GameWorld world{GameWorld::Options::SceneOnly(5)};
    Scene& scene = world.GetScene();
    CharAnimator* thief = nullptr;
};

// A new character already counts as idle, so asking for Idle is a repeat and sets no trigger.
TEST_F(CharAnimatorTest, AFreshCharactersFirstIdleRequestDoesNothing) {
    Request(*thief, AnimationType::Idle);
    EXPECT_FALSE(Anim(*thief).IsTriggerSet("Idle"));
    EXPECT_EQ(thief->currentAnimationType, AnimationType::Idle);
}

TEST_F(CharAnimatorTest, RunRequestedEveryStepFiresOnceAndAnotherRequestResetsIt) {
    Request(*thief, AnimationType::Run);
    EXPECT_TRUE(Anim(*thief).IsTriggerSet("Running"));
    Frames(1); // the state machine takes it
    for (int i = 0; i < 10; ++i)
        Request(*thief, AnimationType::Run);
    // Run is already current, so the ten repeats set nothing. Otherwise the trigger would wait
    // here and start the run again.
    EXPECT_FALSE(Anim(*thief).IsTriggerSet("Running"));
    Frames(20);
    EXPECT_EQ(Anim(*thief).GetCurrentStateName(0), "Running");

    // A request left pending is reset by the next one.
    Request(*thief, AnimationType::Stumble);
    // No frame runs between the two requests, so Stumble's trigger has not been taken and must be
    // cleared by hand.
    Request(*thief, AnimationType::Run);
    EXPECT_FALSE(Anim(*thief).IsTriggerSet("Stumble"));
    EXPECT_TRUE(Anim(*thief).IsTriggerSet("Running"));
}

// Unlike Run, a hand animation fires again when repeated, and its layer's fade-out is counted anew
// from the latest request.
TEST_F(CharAnimatorTest, TwoStealsWithTheSameHandBothFireAndRestartTheFade) {
    Request(*thief, AnimationType::LeftHand, 1);
    EXPECT_TRUE(Anim(*thief).IsTriggerSet("LeftHand"));
    EXPECT_FLOAT_EQ(Anim(*thief).GetLayerWeight(1), 1);
    Frames(30); // 0.5 s
    Request(*thief, AnimationType::LeftHand, 1);
    EXPECT_TRUE(Anim(*thief).IsTriggerSet("LeftHand"));
    Frames(30); // 0.5 s after the second: the first fade-out would have run by now
    EXPECT_FLOAT_EQ(Anim(*thief).GetLayerWeight(1), 1);
    // Now 50 frames, about 0.83 s, after the second request, which is past its own fade-out.
    Frames(20);
    EXPECT_FLOAT_EQ(Anim(*thief).GetLayerWeight(1), 0);
}

// A new layered request cancels the pending fade-out even when that one belongs to another layer.
// Here layer 2 then keeps its full weight, since nothing is left to lower it.
TEST_F(CharAnimatorTest, ALaterLayeredRequestCancelsTheEarlierFadeOut) {
    Request(*thief, AnimationType::RightHand, 2);
    Frames(15);
    Request(*thief, AnimationType::LeftHand, 1);
    Frames(50); // past both fade-outs' times
    EXPECT_FLOAT_EQ(Anim(*thief).GetLayerWeight(1), 0);
    EXPECT_FLOAT_EQ(Anim(*thief).GetLayerWeight(2), 1); // its fade-out was cancelled
}

// The cancelling reaches across characters too: the second one's request, 10 frames later, stops
// the thief's fade-out, and only the second one's layer goes down.
TEST_F(CharAnimatorTest, TheFadeTagIsSharedByEveryCharacter) {
    CharAnimator& other = Character();
    Frames(1);
    Request(*thief, AnimationType::RightHand, 2);
    Frames(10);
    Request(other, AnimationType::RightHand, 2);
    Frames(60);
    EXPECT_FLOAT_EQ(Anim(*thief).GetLayerWeight(2), 1);
    EXPECT_FLOAT_EQ(Anim(other).GetLayerWeight(2), 0);
}

TEST_F(CharAnimatorTest, ParametersNonInterruptibleEntriesAndRandomStarts) {
    Animator& a = Anim(*thief);
    // With the first flag set, the entry's name is an Animator parameter instead of a trigger. The
    // second flag, used for Death below, makes an entry refuse later requests that do not insist.
    thief->RegisterAnimation(AnimationType::Stumble2, AnimationModel("Hold", true, false, false));
    thief->RegisterAnimation(AnimationType::Death, AnimationModel("Death1", false, true, false));
    // Works on a copy, so the two extra parameters do not end up in the loaded controller.
    auto c = std::make_shared<AnimatorController>(*a.controller);
    c->parameters.push_back({"Hold", AnimatorParameterType::Bool, 0});
    c->parameters.push_back({"Level", AnimatorParameterType::Int, 0});
    a.SetController(c);

    thief->SetAnimation(AnimationType::Stumble2, -1, true, false, false, 0);
    EXPECT_TRUE(a.GetBool("Hold"));
    // Registering a type again replaces its entry, so the same request now writes an integer.
    thief->RegisterAnimation(AnimationType::Stumble2, AnimationModel("Level", true, false, false));
    thief->SetAnimation(AnimationType::Stumble2, 3, true, false, false, 0);
    EXPECT_EQ(a.GetInteger("Level"), 3);

    Request(*thief, AnimationType::Death);
    Request(*thief, AnimationType::Run); // refused: death holds
    EXPECT_EQ(thief->currentAnimationType, AnimationType::Death);
    thief->SetAnimation(AnimationType::Dance, -1, true, true, true, 0); // insisted, and started at random
    EXPECT_EQ(thief->currentAnimationType, AnimationType::Dance);
    // No frame has run, yet the state is already current: a random start enters the state directly
    // and so leaves no trigger behind.
    EXPECT_EQ(a.GetCurrentStateName(0), "Dance" + std::to_string(thief->DanceVariant()));
    EXPECT_FALSE(a.IsTriggerSet("Dance" + std::to_string(thief->DanceVariant())));
}

TEST_F(CharAnimatorTest, VariantsAreDrawnOnceInTheOrderWalkIdleAngerDance) {
    for (uint64_t seed : {1ull, 2ull, 99ull}) {
        Scene s(seed);
        // A second generator with the same seed replays the draws the character makes on wake-up.
        // One more draw before or between these four in the character's code would shift the names
        // and fail the test.
        Random expected(seed);
        const int walk = expected.Range(1, 5), idle = expected.Range(1, 8), angry = expected.Range(1, 3),
                  dance = expected.Range(1, 5);
        GameObject& o = s.CreateObject("Pedestrian");
        auto& c = o.AddComponent<CharAnimator>();
        EXPECT_EQ(c.animations.at(AnimationType::Walk).AnimName(), "Walk" + std::to_string(walk));
        EXPECT_EQ(c.animations.at(AnimationType::IdleBot).AnimName(), "IdleBot" + std::to_string(idle));
        EXPECT_EQ(c.animations.at(AnimationType::Angry).AnimName(), "Angry" + std::to_string(angry));
        EXPECT_EQ(c.animations.at(AnimationType::Dance).AnimName(), "Dance" + std::to_string(dance));
        EXPECT_EQ(c.animations.size(), 13u);
        // This flag is what lets two steals with the same hand both fire, while repeated Run
        // requests are dropped.
        EXPECT_TRUE(c.animations.at(AnimationType::LeftHand).shouldResetWhenTriggeredAgain);
        EXPECT_FALSE(c.animations.at(AnimationType::Run).shouldResetWhenTriggeredAgain);
    }
}

// With no Animator the request is dropped whole: the current type stays Idle and does not claim a
// run that never started.
TEST_F(CharAnimatorTest, WithoutAStateMachineRequestsAreIgnored) {
    GameObject& o = scene.CreateObject("Statue");
    auto& c = o.AddComponent<CharAnimator>();
    c.SetAnimation(AnimationType::Run, -1, true, false, false, 0);
    EXPECT_EQ(c.currentAnimationType, AnimationType::Idle);
}

} // namespace
