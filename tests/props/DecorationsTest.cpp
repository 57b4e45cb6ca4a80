// The decorative behaviours in small scenes: blinking eyes, a label that faces the camera,
// spinning props, coins that start their cycle at random, and the stacking test prop.
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/camera/Camera.h"
#include "platform/resources/Template.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tweens.h"
#include "support/TestGame.h"
#include "world/props/CoinAnimationController.h"
#include "world/props/EyeBlink.h"
#include "world/props/FaceCamera.h"
#include "world/props/Rotate.h"
#include "world/props/stacktest.h"
#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

namespace {

// Gives each test a fresh world that moves only when the test steps it, in fixed frames of 1/60 s,
// so delays and speeds can be checked against game time. The tests build their few objects by
// hand, run one frame to let the behaviours start, and then read transforms, tweens or animator
// state. EyeBlinkTest adds a face with two eyes on top of this.
class DecorationsTest : public ::testing::Test {
protected:
    void Frame() { scene.Frame(FRAME); }
    void Run(double seconds) {
        // Stopping a microsecond early keeps rounding in the summed frame times from costing an
        // extra frame, which would matter where a test checks the exact end of a tween.
        const double end = scene.Clock().time + seconds - 1e-6;
        while (scene.Clock().time < end)
            Frame();
    }
    static void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-3f) {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
    }

    static constexpr float FRAME = 1.0f / 60;
    // Must stay declared before scene, which is bound to this world while the members are
    // initialised in order.
    GameWorld world{test_support::SceneWithTweens(21)};
    Scene& scene = world.GetScene();
};

// --- EyeBlink ------------------------------------------------------------------------------------

class EyeBlinkTest : public DecorationsTest {
protected:
    // The eyes are objects of their own and not children of the face, so they outlive it when a
    // test destroys the face. Both pointers are set here, so callers may pass them uninitialised.
    EyeBlink& MakeFace(GameObject*& left, GameObject*& right) {
        left = &scene.CreateObject("EyeL");
        right = &scene.CreateObject("EyeR");
        left->GetTransform().SetLocalScale(EYE_SCALE);
        right->GetTransform().SetLocalScale(EYE_SCALE);
        EyeBlink& blink = scene.CreateObject("Face").AddComponent<EyeBlink>();
        blink.eye1 = Ref<GameObject>(*left);
        blink.eye2 = Ref<GameObject>(*right);
        return blink;
    }
    // Game times at which a blink began on `eye`, over `seconds` from now.
    std::vector<double> BlinkStarts(GameObject& eye, double seconds) {
        std::vector<double> starts;
        // Seeded with the present state, so a blink already under way at the call is not counted
        // as a start.
        bool was = Tweens::IsTweening(eye.GetTransform());
        const double end = scene.Clock().time + seconds;
        while (scene.Clock().time < end) {
            Frame();
            const bool is = Tweens::IsTweening(eye.GetTransform());
            // Only the change from still to tweening counts. A blink spans many frames but adds
            // one entry, stamped with the time of the first frame that shows it.
            if (is && !was) starts.push_back(scene.Clock().time);
            was = is;
        }
        return starts;
    }
    static constexpr glm::vec3 EYE_SCALE{0.3f, 0.8f, 0.3f};
};

TEST_F(EyeBlinkTest, TheFirstBlinkComesASecondAfterTheStartThenWholeSecondGapsOfOneToFour) {
    GameObject *left, *right;
    MakeFace(left, right);
    Frame(); // starts
    const double started = scene.Clock().time;
    // With gaps of at most 4 s, 120 s hold about 30 blinks or more: the first at 1 s, then at
    // least one in every 4 of the 119 s left. The check for 20 leaves room and also guards
    // starts[0] below.
    const std::vector<double> starts = BlinkStarts(*left, 120);
    ASSERT_GE(starts.size(), 20u);
    EXPECT_NEAR(starts[0] - started, EyeBlink::FIRST_BLINK_DELAY, 1e-4);
    std::set<long> gaps;
    for (size_t i = 1; i < starts.size(); ++i) {
        const double gap = starts[i] - starts[i - 1];
        EXPECT_NEAR(gap, std::round(gap), 1e-4) << "blink " << i;
        // Rounded and not truncated, because a gap summed from frames may come out as 2.99999 and
        // must count as 3.
        EXPECT_GE(std::lround(gap), EyeBlink::MIN_GAP_SECONDS);
        EXPECT_LE(std::lround(gap), EyeBlink::MAX_GAP_SECONDS);
        gaps.insert(std::lround(gap));
    }
    // Equality with the whole set also proves that both ends of the range, 1 and 4, are really
    // drawn.
    EXPECT_EQ(gaps, (std::set<long>{1, 2, 3, 4}));
    // The other eye blinks with it.
    EXPECT_EQ(Tweens::IsTweening(left->GetTransform()), Tweens::IsTweening(right->GetTransform()));
}

TEST_F(EyeBlinkTest, ABlinkSqueezesBothEyesAndReopensThemInPointFourSeconds) {
    GameObject *left, *right;
    MakeFace(left, right);
    Frame();
    Run(EyeBlink::FIRST_BLINK_DELAY);
    for (GameObject* eye : {left, right})
        EXPECT_TRUE(Tweens::IsTweening(eye->GetTransform()));
    Run(EyeBlink::CLOSE_SECONDS);
    // Only the height is squeezed; width and depth must keep their values at the moment the eye is
    // shut.
    for (GameObject* eye : {left, right})
        ExpectNear(eye->GetTransform().GetLocalScale(), {EYE_SCALE.x, EyeBlink::CLOSED_SCALE_Y, EYE_SCALE.z});
    // Opening takes as long as closing, so after the second CLOSE_SECONDS the old scale is back
    // and the tween is gone in the same frame.
    Run(EyeBlink::CLOSE_SECONDS);
    for (GameObject* eye : {left, right}) {
        ExpectNear(eye->GetTransform().GetLocalScale(), EYE_SCALE);
        EXPECT_FALSE(Tweens::IsTweening(eye->GetTransform()));
    }
}

TEST_F(EyeBlinkTest, BlinkingStopsWithTheObject) {
    GameObject *left, *right;
    EyeBlink& blink = MakeFace(left, right);
    Frame();
    Run(1.5);
    // At 1.5 s the first blink, which began at 1 s, is over and the next is still to come, so this
    // destroys the face between two blinks.
    scene.Destroy(blink.GetGameObject());
    Run(0.5);
    // Twenty seconds are five times the longest gap, so a blink timer that outlived the face would
    // show up.
    EXPECT_TRUE(BlinkStarts(*left, 20).empty());
    EXPECT_EQ(scene.ErrorCount(), 0);
}

// --- FaceCamera ----------------------------------------------------------------------------------

TEST_F(DecorationsTest, AFaceCameraLabelKeepsItsFrontTowardAMovingCamera) {
    GameObject& cameraObject = scene.CreateObject("Main Camera");
    cameraObject.tag = "MainCamera";
    cameraObject.AddComponent<Camera>();
    GameObject& label = scene.CreateObject("Label");
    label.GetTransform().SetPosition({1, 2, 3});
    label.AddComponent<FaceCamera>();
    // 24 steps of 15 degrees take the camera once round the label while it climbs from 1.5 to 6.1
    // above it. At a distance of 6 that is at most about 45 degrees of tilt, which keeps Up().y
    // near 0.7 or higher, clear of the 0.5 limit.
    for (int i = 0; i < 24; ++i) {
        const float a = glm::radians(15.0f * i);
        const glm::vec3 cameraAt = glm::vec3(1, 2, 3) + glm::vec3(std::sin(a) * 6, 1.5f + i * 0.2f, std::cos(a) * 6);
        cameraObject.GetTransform().SetPosition(cameraAt);
        // The camera moves before the frame and the label is read right after it, so the label has
        // to follow within the same frame.
        Frame();
        const Transform& t = label.GetTransform();
        const glm::vec3 toCamera = glm::normalize(cameraAt - t.GetPosition());
        // The label's front is read looking along its +z: that axis points away from the camera.
        EXPECT_NEAR(glm::dot(t.Forward(), toCamera), -1.0f, 1e-4f) << "step " << i;
        // Upright, so the text is not mirrored or upside down.
        EXPECT_GT(t.Up().y, 0.5f) << "step " << i;
        // A level right axis means the label may turn and tilt but never roll.
        EXPECT_NEAR(t.Right().y, 0.0f, 1e-4f) << "step " << i;
    }
}

// --- Rotate --------------------------------------------------------------------------------------

TEST_F(DecorationsTest, RotateTurnsAboutTheObjectsOwnAxesBySpeedTimesEulerAnglesPerSecond) {
    struct Case {
        float speed;
        glm::vec3 euler;
        float yawPerSecond;
    };
    // The expected yaw is speed times the y angle: 2 * 90 = 180 and 0.5 * -120 = -60. A zero in
    // either factor must leave the prop still.
    for (const Case& c :
         {Case{2, {0, 90, 0}, 180}, Case{0, {0, 90, 0}, 0}, Case{1, {0, 0, 0}, 0}, Case{0.5f, {0, -120, 0}, -60}}) {
        GameObject& prop = scene.CreateObject("Prop");
        // Tilted, so that "its own up axis" differs from the world's.
        prop.GetTransform().SetEulerAngles({0, 0, 30});
        const glm::vec3 up = prop.GetTransform().Up();
        const glm::quat before = prop.GetTransform().GetRotation();
        Rotate& rotate = prop.AddComponent<Rotate>();
        rotate.speed = c.speed;
        rotate.eulerAngles = c.euler;
        test_support::RunFrames(scene, 60); // one second
        const Transform& t = prop.GetTransform();
        // A turn about the prop's own up axis leaves that axis where it was; a turn about the
        // world's would swing the tilted axis round.
        ExpectNear(t.Up(), up);
        // What turned, expressed in the object's own frame.
        const glm::quat turn = glm::inverse(before) * t.GetRotation();
        const glm::vec3 f = turn * glm::vec3(0, 0, 1);
        // Yaw is measured from +z toward +x, so a turn of -60 gives f = (-0.87, 0, 0.5) and reads
        // as -60.
        const float yaw = glm::degrees(std::atan2(f.x, f.z));
        const float expected = std::remainder(c.yawPerSecond, 360.0f);
        // The difference is wrapped because a half turn may read as 179.99 or -179.99; against 180
        // the latter differs by -359.99, which wraps to 0.01.
        EXPECT_NEAR(std::abs(std::remainder(yaw - expected, 360.0f)), 0.0f, 0.05f)
            << "speed " << c.speed << " yaw " << yaw;
        scene.Destroy(prop);
    }
}

// --- CoinAnimationController ---------------------------------------------------------------------

TEST_F(DecorationsTest, CoinsStartTheirAnimationAtRandomPointsOfTheCycle) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Spin";
    clip->length = 2;
    clip->loop = true;
    auto controller = std::make_shared<AnimatorController>();
    AnimatorController::Layer base;
    base.name = "Base";
    // Idle comes first, so a coin found in STATE_NAME was not merely left in the first state.
    base.states = {{"Idle", clip, 1}, {CoinAnimationController::STATE_NAME, clip, 1}};
    controller->layers.push_back(base);

    std::vector<Animator*> coins;
    for (int i = 0; i < 8; ++i) {
        GameObject& coin = scene.CreateObject("Coin");
        Animator& animator = coin.AddComponent<Animator>();
        animator.controller = controller;
        animator.speed = 0; // held where it started
        coin.AddComponent<CoinAnimationController>();
        coins.push_back(&animator);
    }
    Frame();
    std::set<float> times;
    for (Animator* a : coins) {
        EXPECT_EQ(a->GetCurrentStateName(0), CoinAnimationController::STATE_NAME);
        const float t = a->GetCurrentNormalizedTime(0);
        EXPECT_GE(t, 0.0f);
        EXPECT_LT(t, 1.0f);
        times.insert(t);
    }
    // The set drops duplicates, so equal sizes mean that no two of the eight coins share a
    // starting point, although they share one controller and clip.
    EXPECT_EQ(times.size(), coins.size());
}

// --- stacktest -----------------------------------------------------------------------------------

TEST_F(DecorationsTest, StacktestChainsStackCountPlusOneCopiesFromTheOriginUp) {
    auto crate = Template::FromJson({{"name", "Crate"}}, "test crate");
    // A count of 0 still gives one copy, and 2 gives three.
    for (int count : {0, 2}) {
        GameObject& root = scene.CreateObject("Stack");
        // Placed off the origin to show that the root's position is not added: the copies are
        // expected at x and z of 0, with the lowest at height 0.
        root.GetTransform().SetPosition({3, 1, -2});
        stacktest& stack = root.AddComponent<stacktest>();
        stack.stackCount = count;
        stack.copyObj = crate;
        Frame();
        // Each copy is the only child of the one below.
        std::vector<Transform*> chain;
        for (Transform* t = &root.GetTransform(); t->ChildCount() > 0; t = t->GetChild(0)) {
            // Checked at each step because the walk follows only the first child and would miss a
            // copy hung beside it.
            ASSERT_EQ(t->ChildCount(), 1);
            chain.push_back(t->GetChild(0));
        }
        ASSERT_EQ(chain.size(), static_cast<size_t>(count + 1)) << count;
        for (size_t i = 0; i < chain.size(); ++i) {
            EXPECT_EQ(chain[i]->GetGameObject().name, "Crate");
            ExpectNear(chain[i]->GetPosition(), {0, stacktest::STEP_HEIGHT * i, 0});
        }
        // After building, prevObj refers to the topmost copy, the last one added to the chain.
        EXPECT_EQ(stack.prevObj.TryGet(), &chain.back()->GetGameObject());
    }
}

} // namespace
