// The Animator: triggers that are consumed by the transition they start, cross-fades, exit
// times, masked layers, Play at a normalised time, and clip events that fire once per loop.
#include "platform/anim/Animator.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationEvents.h"
#include "platform/anim/AnimatorController.h"
#include "platform/resources/Resources.h"
#include "support/TestGame.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Counts the foot contacts a clip reports.
class FootCounter : public Behaviour {
public:
    std::vector<int> feet;
    void FeetTouch(int foot) { feet.push_back(foot); }
};

nlohmann::json Curve(const char* bone, std::vector<float> times, std::vector<std::array<float, 3>> rotations) {
    nlohmann::json values = nlohmann::json::array();
    for (auto& r : rotations)
        values.push_back({r[0], r[1], r[2]});
    return {{"bone", bone}, {"times", times}, {"rotations", values}};
}

std::shared_ptr<AnimationClip> Clip(const char* name, float length, bool loop, float armX, float legX,
                                    nlohmann::json events = nlohmann::json::array()) {
    nlohmann::json j = {{"kind", "AnimationClip"},
                        {"name", name},
                        {"length", length},
                        {"loop", loop},
                        {"curves",
                         {Curve("Arm", {0, length}, {{armX, 0, 0}, {armX, 0, 0}}),
                          Curve("Leg", {0, length}, {{legX, 0, 0}, {legX, 0, 0}})}},
                        {"events", events}};
    return AnimationClip::FromJson(j, name);
}

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        AnimationEvents::Register<FootCounter>("FeetTouch", [](FootCounter& c, int foot) { c.FeetTouch(foot); });
        GameObject& root = scene.CreateObject("Character");
        arm = &scene.CreateObject("Arm", &root.GetTransform()).GetTransform();
        leg = &scene.CreateObject("Leg", &root.GetTransform()).GetTransform();
        counter = &root.AddComponent<FootCounter>();
        animator = &root.AddComponent<Animator>();
    }

    // Idle (arm 0) and Wave (arm 90) on the base layer; Kick (leg 45) on a layer masked to the leg.
    void UseController(float fade = 0.2f) {
        auto c = std::make_shared<AnimatorController>();
        c->parameters = {{"Wave", AnimatorParameterType::Trigger, 0},
                         {"Idle", AnimatorParameterType::Trigger, 0},
                         {"Kick", AnimatorParameterType::Trigger, 0},
                         {"Hold", AnimatorParameterType::Bool, 0}};
        AnimatorController::Layer base;
        base.name = "Base";
        base.states = {{"Idle", Clip("Idle", 1, true, 0, 0), 1},
                       {"Wave", Clip("Wave", 0.5f, false, 90, 10), 1},
                       {"Step",
                        Clip("Step", 1, true, 0, 0,
                             {{{"time", 0.25}, {"function", "FeetTouch"}, {"int", 1}},
                              {{"time", 0.75}, {"function", "FeetTouch"}, {"int", 0}}}),
                        1}};
        AnimatorController::Transition toWave{
            AnimatorController::ANY_STATE, 1, {{0, AnimatorConditionMode::If, 0}}, fade, false, 1, false};
        AnimatorController::Transition back{1, 0, {{3, AnimatorConditionMode::IfNot, 0}}, 0.1f, true, 1, false};
        base.transitions = {toWave, back};
        AnimatorController::Layer kick;
        kick.name = "Kick";
        kick.defaultWeight = 0;
        kick.mask = {"Leg"};
        kick.states = {{"Empty", nullptr, 1}, {"Kick", Clip("Kick", 1, true, 30, 45), 1}};
        kick.transitions = {
            {AnimatorController::ANY_STATE, 1, {{2, AnimatorConditionMode::If, 0}}, 0, false, 1, false}};
        c->layers = {base, kick};
        animator->SetController(c);
    }
    void Advance(float seconds, float step = 1.0f / 60) {
        for (float t = 0; t < seconds - 1e-6f; t += step)
            animator->Evaluate(step);
    }
    float ArmX() const { return glm::degrees(glm::eulerAngles(arm->GetLocalRotation()).x); }
    float LegX() const { return glm::degrees(glm::eulerAngles(leg->GetLocalRotation()).x); }

    GameWorld world{GameWorld::Options::SceneOnly(1)};
    Scene& scene = world.GetScene();
    Transform* arm = nullptr;
    Transform* leg = nullptr;
    FootCounter* counter = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, ATriggerIsConsumedByTheTransitionItStartsAndTheFadeBlends) {
    UseController(0.2f);
    animator->Evaluate(0);
    animator->SetTrigger("Wave");
    EXPECT_TRUE(animator->IsTriggerSet("Wave"));
    animator->Evaluate(1.0f / 60);
    EXPECT_FALSE(animator->IsTriggerSet("Wave"));
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_EQ(animator->GetNextStateName(0), "Wave");
    Advance(0.1f);
    EXPECT_GT(ArmX(), 20);
    EXPECT_LT(ArmX(), 70); // half way through the fade
    Advance(0.12f);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_EQ(animator->GetCurrentStateName(0), "Wave");
    EXPECT_NEAR(ArmX(), 90, 0.5f);
}

TEST_F(AnimatorTest, AStateLeavesThroughItsExitTimeOnceItsConditionHolds) {
    UseController(0);
    animator->SetBool("Hold", true);
    animator->SetTrigger("Wave");
    Advance(1.0f);
    EXPECT_EQ(animator->GetCurrentStateName(0), "Wave"); // held past its end
    animator->SetBool("Hold", false);
    Advance(0.2f);
    EXPECT_EQ(animator->GetCurrentStateName(0), "Idle");
}

TEST_F(AnimatorTest, AResetTriggerStartsNothing) {
    UseController();
    animator->SetTrigger("Wave");
    animator->ResetTrigger("Wave");
    Advance(0.5f);
    EXPECT_EQ(animator->GetCurrentStateName(0), "Idle");
    EXPECT_FALSE(animator->IsInTransition(0));
}

TEST_F(AnimatorTest, AMaskedLayerDrivesOnlyItsBonesByItsWeight) {
    UseController(0);
    animator->SetTrigger("Kick");
    Advance(0.1f);
    EXPECT_NEAR(LegX(), 0, 0.5f); // weight 0
    animator->SetLayerWeight(1, 1);
    Advance(0.05f);
    EXPECT_NEAR(LegX(), 45, 0.5f);
    EXPECT_NEAR(ArmX(), 0, 0.5f); // the arm is outside the mask
    animator->SetLayerWeight(1, 0.5f);
    Advance(0.05f);
    EXPECT_NEAR(LegX(), 22.5f, 0.5f);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 0.5f);
}

TEST_F(AnimatorTest, PlayJumpsToAStateAtANormalisedTime) {
    UseController();
    animator->Play("Step", 0, 0.5f);
    EXPECT_EQ(animator->GetCurrentStateName(0), "Step");
    EXPECT_NEAR(animator->GetCurrentNormalizedTime(0), 0.5f, 1e-5f);
    animator->Play("Kick", -1, 0); // the first layer that has it
    EXPECT_EQ(animator->GetCurrentStateName(1), "Kick");
    animator->Play("Nowhere", 0, 0); // unknown states are ignored
    EXPECT_EQ(animator->GetCurrentStateName(0), "Step");
}

// Whatever the frame length, each loop reports each foot once and in order.
TEST_F(AnimatorTest, ClipEventsFireOncePerLoop) {
    for (float step : {1.0f / 60, 1.0f / 30, 0.1f, 0.4f}) {
        counter->feet.clear();
        UseController();
        animator->Play("Step", 0, 0);
        Advance(3.0f, step);
        ASSERT_EQ(counter->feet.size(), 6u) << step;
        for (size_t i = 0; i < counter->feet.size(); ++i)
            EXPECT_EQ(counter->feet[i], i % 2 == 0 ? 1 : 0) << step;
    }
}

TEST_F(AnimatorTest, ALoopingClipWrapsSmoothlyThroughItsSeam) {
    const nlohmann::json j = {
        {"kind", "AnimationClip"},
        {"length", 1},
        {"loop", true},
        {"curves",
         {Curve("Arm", {0, 0.25f, 0.5f, 0.75f, 1}, {{0, 0, 0}, {40, 0, 0}, {0, 0, 0}, {-40, 0, 0}, {0, 0, 0}})}}};
    auto clip = AnimationClip::FromJson(j, "Swing");
    auto angle = [&](float t) { return glm::degrees(glm::eulerAngles(clip->SampleRotation(0, clip->LocalTime(t))).x); };
    EXPECT_NEAR(angle(0.25f), 40, 0.01f);
    EXPECT_NEAR(angle(1.25f), 40, 0.01f);
    // Just before and after the seam the swing keeps its direction.
    EXPECT_LT(angle(0.98f), 0);
    EXPECT_GT(angle(1.02f), 0);
    EXPECT_NEAR(angle(0.98f), -angle(1.02f), 0.5f);
}

// The pose is written when a bone, or anything below one, is next used: it reads as the
// evaluation left it, whatever changed in the animator since, and a write to a bone wins.
TEST_F(AnimatorTest, BonesReadThePoseOfTheLastEvaluationWhenFirstUsed) {
    GameObject& hat = scene.CreateObject("Hat", arm);
    hat.GetTransform().SetLocalPosition({0, 1, 0});
    UseController(0);
    animator->Evaluate(1.0f / 60);
    EXPECT_NEAR(hat.GetTransform().GetPosition().y, 1, 1e-5f); // at rest: its world place is cached
    animator->SetTrigger("Wave");
    animator->Evaluate(1.0f / 60); // arm at 90 from here on
    EXPECT_NE(arm->OwedPoseBy(), nullptr);
    animator->Play("Idle", 0, 0); // after the evaluation: the next one shows it
    // The hat is read first, before anything reads the arm itself.
    const glm::vec3 hatAt = hat.GetTransform().GetPosition();
    EXPECT_NEAR(hatAt.y, 0, 1e-5f);
    EXPECT_NEAR(std::abs(hatAt.z), 1, 1e-5f);
    EXPECT_EQ(arm->OwedPoseBy(), nullptr);
    EXPECT_NEAR(ArmX(), 90, 0.5f);
    EXPECT_NEAR(LegX(), 10, 0.5f);
    animator->Evaluate(1.0f / 60);
    EXPECT_NEAR(ArmX(), 0, 0.5f);

    // Game code turning a bone after the evaluation keeps its turn.
    animator->Evaluate(1.0f / 60);
    arm->SetLocalEulerAngles({0, 30, 0});
    EXPECT_NEAR(glm::degrees(glm::eulerAngles(arm->GetLocalRotation()).y), 30, 0.5f);
    EXPECT_NEAR(LegX(), 0, 0.5f);
}

// Two animators driving the same bone: the one evaluated last is what the bone shows, and an
// animator that goes away leaves its bones posed and owing nothing.
TEST_F(AnimatorTest, TheLastEvaluationOfABoneWinsAndADestroyedAnimatorLeavesItPosed) {
    UseController(0);
    Animator& other = animator->GetGameObject().AddComponent<Animator>();
    auto c = std::make_shared<AnimatorController>();
    AnimatorController::Layer base;
    const nlohmann::json raised = {{"kind", "AnimationClip"},
                                   {"length", 1},
                                   {"loop", true},
                                   {"curves", {Curve("Arm", {0, 1}, {{30, 0, 0}, {30, 0, 0}})}}};
    base.states = {{"Raised", AnimationClip::FromJson(raised, "Raised"), 1}}; // the arm only
    c->layers = {base};
    other.SetController(c);
    for (const bool otherLast : {true, false, true}) {
        if (otherLast) {
            animator->Evaluate(1.0f / 60);
            other.Evaluate(1.0f / 60);
        } else {
            other.Evaluate(1.0f / 60);
            animator->Evaluate(1.0f / 60);
        }
        // The leg is read first: posing it must not undo the other's arm.
        EXPECT_NEAR(LegX(), 0, 0.5f) << otherLast;
        EXPECT_NEAR(ArmX(), otherLast ? 30 : 0, 0.5f) << otherLast;
    }
    animator->Evaluate(1.0f / 60);
    other.Evaluate(1.0f / 60);
    scene.Destroy(other);
    test_support::RunFrames(scene, 1); // the first animator poses again in the frame
    EXPECT_NEAR(ArmX(), 0, 0.5f);
    animator->Evaluate(1.0f / 60);
    scene.Destroy(*animator);
    test_support::RunFrames(scene, 1); // gone with the pose owed
    EXPECT_EQ(arm->OwedPoseBy(), nullptr);
    EXPECT_NEAR(ArmX(), 0, 0.5f);
}

// Sampling from the key found last time gives exactly what a search from scratch gives, for
// time running on by frames, wrapping round a loop, jumping back, and past either end.
TEST_F(AnimatorTest, SamplingFromTheLastKeyEqualsASearch) {
    for (const bool loop : {true, false}) {
        const nlohmann::json j = {{"kind", "AnimationClip"},
                                  {"length", 1},
                                  {"loop", loop},
                                  {"curves",
                                   {Curve("Arm", {0, 0.1f, 0.15f, 0.5f, 0.8f, 1},
                                          {{0, 0, 0}, {40, 5, 0}, {10, 0, 3}, {-40, 0, 0}, {20, 9, 0}, {0, 0, 0}}),
                                    {{"bone", "Hips"},
                                     {"times", {0.2f, 0.6f, 0.9f}},
                                     {"positions", {{0, 0, 0}, {0, 0.1, 0}, {0.2, 0, 0}}}}}}};
        auto clip = AnimationClip::FromJson(j, "Keys");
        std::vector<float> times;
        for (float t = 0; t < 2.5f; t += 1.0f / 60)
            times.push_back(t);
        for (float t : {0.7f, 0.05f, 0.95f, 0.1f, 0.1f, 1.0f, -0.2f, 3.0f, 0.5f})
            times.push_back(t);
        uint32_t rotKey = 0, posKey = 0;
        for (const float elapsed : times) {
            const float t = clip->LocalTime(elapsed);
            const glm::quat a = clip->SampleRotation(0, t, rotKey), b = clip->SampleRotation(0, t);
            ASSERT_TRUE(a == b) << "loop " << loop << " at " << elapsed;
            const glm::vec3 p = clip->SamplePosition(0, t, posKey), q = clip->SamplePosition(0, t);
            ASSERT_TRUE(p == q) << "loop " << loop << " at " << elapsed;
        }
    }
}

TEST_F(AnimatorTest, MalformedClipsAndControllersNameTheirFault) {
    const nlohmann::json badTimes = {
        {"kind", "AnimationClip"}, {"length", 1}, {"curves", {Curve("Arm", {0.5f, 0.2f}, {{0, 0, 0}, {1, 0, 0}})}}};
    EXPECT_THROW(AnimationClip::FromJson(badTimes, "Bad"), InvalidDataError);
    const nlohmann::json notAClip = {{"kind", "AnimatorController"}};
    EXPECT_THROW(AnimationClip::FromJson(notAClip, "Bad"), InvalidDataError);
    const nlohmann::json noState = {
        {"kind", "AnimatorController"},
        {"layers", {{{"states", {{{"name", "A"}, {"next", {{"to", "B"}, {"exitTime", 1}}}}}}}}}};
    EXPECT_THROW(AnimatorController::FromJson(noState, "Bad"), InvalidDataError);
}

} // namespace
