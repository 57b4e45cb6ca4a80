// Tweens of transforms and materials: axes, whole turns, paths through points, and shakes.
#include "TweenFixture.h"
#include "platform/render/Material.h"
#include "platform/scene/GameObject.h"
#include <glm/gtc/quaternion.hpp>

namespace {

// Moves transforms and materials with tweens, steps the scene in frames of 1/60 s and reads the
// result back. Where a value is checked partway, linear easing lets it be worked out by hand.
// Rotations are compared by the angle between them, because one orientation can be written as two
// quaternions and as many sets of Euler angles. Only the seed test builds scenes of its own, so
// that it can choose their seeds.
class TransformTweenTest : public TweenFixture {
protected:
    // The base class is built first, so `scene` is ready here, and `t` in turn needs `object`
    // declared above it.
    GameObject& object = scene.CreateObject("Arrow");
    Transform& t = object.GetTransform();

    // Gives the angle in degrees, from 0 to 180. The absolute value makes q and -q count as the
    // same rotation, and the min keeps a dot product rounded to just over 1 from turning acos into
    // NaN. For a quarter turn the dot product is about 0.707, whose acos is 45, doubled to 90.
    static float AngleBetween(const glm::quat& a, const glm::quat& b) {
        return glm::degrees(2.0f *
                            std::acos(std::min(1.0f, std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))))));
    }
};

TEST_F(TransformTweenTest, SingleAxisMovesLeaveTheOtherAxesToOthers) {
    t.SetPosition({1, 2, 3});
    Tweens::MoveX(t, 5, 1).SetEase(Ease::Linear);
    Tweens::MoveY(t, -2, 1).SetEase(Ease::Linear);
    Advance(0.5f);
    // Neither tween may write z: 3 + 10 = 13 has to survive the second half. A tween that wrote
    // the whole position would put the old depth back.
    t.SetPosition(t.GetPosition() + glm::vec3(0, 0, 10)); // the street carries it forward meanwhile
    Advance(0.5f);
    EXPECT_NEAR(t.GetPosition().x, 5, 1e-4f);
    EXPECT_NEAR(t.GetPosition().y, -2, 1e-4f);
    EXPECT_NEAR(t.GetPosition().z, 13, 1e-4f);
}

TEST_F(TransformTweenTest, LocalMovesAndScalesWorkUnderAParent) {
    GameObject& parent = scene.CreateObject("Canvas");
    parent.GetTransform().SetPosition({100, 0, 0});
    t.SetParent(&parent.GetTransform(), false);
    Tweens::LocalMove(t, {0, 50, 0}, 0.5f);
    Tweens::Scale(t, 0.85f, 0.5f).From(1.0f);
    Advance(0.5f);
    EXPECT_NEAR(t.GetLocalPosition().y, 50, 1e-4f);
    // The move ends at local x = 0, so the world x is that of the parent, 100.
    EXPECT_NEAR(t.GetPosition().x, 100, 1e-4f);
    EXPECT_NEAR(t.GetLocalScale().z, 0.85f, 1e-5f);
}

TEST_F(TransformTweenTest, BeyondThreeSixtyTakesTheWholeTurnWhileFastTakesTheShortWay) {
    // Linear over 4 s makes 90 degrees a second: -90 after one second and -180 after two, which is
    // the same orientation as the 180 checked below.
    Tweens::LocalRotate(t, {0, 0, -360}, 4, RotateMode::FastBeyond360).SetEase(Ease::Linear).SetLoops(-1);
    Advance(1);
    EXPECT_NEAR(AngleBetween(t.GetLocalRotation(), Transform::EulerToQuat({0, 0, -90})), 0, 0.05f);
    Advance(1);
    EXPECT_NEAR(AngleBetween(t.GetLocalRotation(), Transform::EulerToQuat({0, 0, 180})), 0, 0.05f);
    Tweens::Kill(t);

    GameObject& other = scene.CreateObject("Still");
    // In the default mode -360 is the same orientation as 0, so nothing turns. It is checked
    // halfway, where a whole turn would stand at 180 degrees.
    Tweens::LocalRotate(other.GetTransform(), {0, 0, -360}, 4).SetEase(Ease::Linear);
    Advance(2);
    EXPECT_NEAR(AngleBetween(other.GetTransform().GetLocalRotation(), glm::quat(1, 0, 0, 0)), 0, 0.05f);

    Tweens::Rotate(other.GetTransform(), {0, 90, 0}, 1);
    Advance(1);
    EXPECT_NEAR(other.GetTransform().Forward().x, 1, 1e-4f);
}

TEST_F(TransformTweenTest, ACatmullRomPathPassesThroughEveryPointAtAnEvenSpeed) {
    t.SetLocalPosition({0, 0, 0});
    // The path starts from the current position, which is not in the list, so it has three
    // stretches.
    const std::vector<glm::vec3> points = {{10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    std::vector<bool> reached(points.size(), false);
    // The path is at least 30 units long and takes 180 frames, so a frame moves it roughly 0.2.
    // Some frame therefore lands within 0.35 of each point the path goes through.
    Tweens::LocalPath(t, points, 3).SetEase(Ease::Linear).OnUpdate([&] {
        for (size_t k = 0; k < points.size(); ++k)
            if (glm::distance(t.GetLocalPosition(), points[k]) < 0.35f) reached[k] = true;
    });
    glm::vec3 previous = t.GetLocalPosition();
    float shortest = 1e9f, longest = 0;
    // 180 frames of 1/60 s are the full 3 s. Frames are run one by one instead of through Advance
    // so that each step can be measured.
    for (int frame = 0; frame < 180; ++frame) {
        scene.Frame(FRAME);
        const float step = glm::distance(previous, t.GetLocalPosition());
        previous = t.GetLocalPosition();
        shortest = std::min(shortest, step);
        longest = std::max(longest, step);
    }
    EXPECT_EQ(reached, std::vector<bool>(points.size(), true));
    EXPECT_NEAR(glm::distance(t.GetLocalPosition(), points.back()), 0, 1e-3f);
    // Even speed: no frame moves much further than another, though the corners are tight.
    EXPECT_LT(longest / shortest, 1.3f);
}

TEST_F(TransformTweenTest, AClosedPathComesBackToItsStartEachLoop) {
    t.SetLocalPosition({140, -90, 4});
    // The last point equals the starting position, so the jump from the end of one loop to the
    // start of the next is not visible. All points share z = 4, which the depth check relies on.
    Tweens::LocalPath(t, {{-10, 5, 4}, {-50, -40, 4}, {-10, -90, 4}, {140, 5, 4}, {185, -40, 4}, {140, -90, 4}}, 2)
        .SetEase(Ease::Linear)
        .SetLoops(-1);
    Advance(1);
    EXPECT_FLOAT_EQ(t.GetLocalPosition().z, 4); // the depth is kept all the way
    Advance(1);
    EXPECT_NEAR(glm::distance(t.GetLocalPosition(), glm::vec3(140, -90, 4)), 0, 0.5f);
}

TEST_F(TransformTweenTest, AShakeSwingsWithinItsStrengthAndReturnsToTheStart) {
    // Starting at 10 degrees instead of 0 tells a return to the start from a reset to no rotation.
    const glm::quat start = Transform::EulerToQuat({0, 0, 10});
    t.SetLocalRotation(start);
    float widest = 0;
    bool early = false;
    Tween shake = Tweens::ShakeRotation(t, 0.75f, {0, 0, 15}, 15, 90, true).SetId("resetError");
    // 45 frames are exactly the 0.75 s of the shake, so it has to be back and inactive after the
    // loop. The first 15 frames, a third of it, must already show a swing of more than 5 degrees.
    for (int frame = 0; frame < 45; ++frame) {
        scene.Frame(FRAME);
        const float angle = AngleBetween(t.GetLocalRotation(), start);
        widest = std::max(widest, angle);
        if (frame < 15 && angle > 5) early = true;
    }
    EXPECT_TRUE(early);
    EXPECT_LE(widest, 15.01f);
    EXPECT_GT(widest, 5);
    EXPECT_NEAR(AngleBetween(t.GetLocalRotation(), start), 0, 0.01f);
    EXPECT_FALSE(shake.IsActive());
}

TEST_F(TransformTweenTest, CompletingAShakeMidwayPutsTheRotationBack) {
    t.SetLocalRotation(glm::quat(1, 0, 0, 0));
    Tweens::ShakeRotation(t, 0.75f, 15, 15, 90, true).SetId("resetError");
    Advance(0.2f);
    // Makes sure the shake has moved the object; otherwise finding it at the start after Complete
    // would prove nothing.
    EXPECT_GT(AngleBetween(t.GetLocalRotation(), glm::quat(1, 0, 0, 0)), 0.5f);
    Tweens::Complete("resetError");
    EXPECT_NEAR(AngleBetween(t.GetLocalRotation(), glm::quat(1, 0, 0, 0)), 0, 0.01f);
}

TEST_F(TransformTweenTest, ShakesAreTheSameForTheSameSeed) {
    // Each call builds a new scene and engine from the seed, so neither the fixture's scene nor an
    // earlier call can affect the angles.
    auto shakeAngles = [](uint64_t seed) {
        Scene s(seed);
        TweenEngine e(s);
        GameObject& cell = s.CreateObject("Cell");
        Tweens::ShakeRotation(cell.GetTransform(), 0.5f, 15);
        std::vector<float> angles;
        for (int i = 0; i < 30; ++i) {
            s.Frame(1.0f / 60.0f);
            angles.push_back(Transform::QuatToEuler(cell.GetTransform().GetLocalRotation()).y);
        }
        return angles;
    };
    // The 30 angles are compared exactly, without a tolerance: the same seed must repeat each
    // frame to the bit.
    EXPECT_EQ(shakeAngles(11), shakeAngles(11));
    EXPECT_NE(shakeAngles(11), shakeAngles(12));
}

TEST_F(TransformTweenTest, MaterialFloatsAndColoursTweenByName) {
    auto ring = std::make_shared<Material>();
    ring->SetFloat("_Arc2", 360);
    auto print = std::make_shared<Material>();
    print->color = glm::vec4(1, 1, 1, 1);
    Tweens::MaterialFloat(ring, "_Arc2", 0, 2).SetEase(Ease::Linear);
    // 2.9 s ends shortly before the check at 3 s, and well before the fade below begins at 5 s.
    // The fade therefore starts from black at alpha 0.05.
    Tweens::Color(print, glm::vec4(0, 0, 0, 0.05f), 2.9f);
    Tweens::MaterialColor(ring, "_OutlineColor", glm::vec4(1, 0, 0, 1), 1);
    Tweens::Fade(print, 0.5f, 1).SetDelay(5);
    Advance(1);
    EXPECT_NEAR(ring->GetFloat("_Arc2"), 180, 0.01f);
    EXPECT_EQ(ring->GetColor("_OutlineColor"), glm::vec4(1, 0, 0, 1));
    Advance(2);
    EXPECT_NEAR(ring->GetFloat("_Arc2"), 0, 1e-4f);
    EXPECT_NEAR(print->color.a, 0.05f, 1e-5f);
    // Brings the clock to 6 s, which is the fade's delay of 5 plus its duration of 1.
    Advance(3);
    EXPECT_NEAR(print->color.a, 0.5f, 1e-5f);
    EXPECT_NEAR(print->color.r, 0, 1e-5f); // a fade leaves the colour
}

} // namespace
