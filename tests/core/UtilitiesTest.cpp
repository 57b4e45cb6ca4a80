// The shared utilities: searches below an object, number texts, spiral cells, shuffling, the limiter.
#include "app/GameWorld.h"
#include "core/FrameRateLimiter.h"
#include "core/MathUtil.h"
#include "core/TransformExtensions.h"
#include "platform/core/NumberFormat.h"
#include "platform/scene/Scene.h"
#include <gtest/gtest.h>

namespace {

// Pins small helper functions with fixed inputs and expected outputs. The object searches and the
// limiter's component test need a live GameWorld, which each such test builds for itself, so no
// state passes from one test to the next. The number, spiral, angle and sleep checks are plain
// calls on values. Tests that draw random numbers build their generators from fixed seeds, so a
// failure repeats on the next run.
TEST(TransformExtensionsTest, NameSearchIsDepthFirstAndSkipsTheParent) {
    GameWorld world{GameWorld::Options::SceneOnly(1)};
    Scene& scene = world.GetScene();
    GameObject& root = scene.CreateObject("HpBar3");
    GameObject& first = scene.CreateObject("Bars", &root.GetTransform());
    // Placed one level below "Bars" and created before root's own "HpBar3" child. A breadth-first
    // search would return that direct child, and a search that included the parent would return
    // root, so only the depth-first order gives this object.
    GameObject& grandchild = scene.CreateObject("HpBar3", &first.GetTransform());
    scene.CreateObject("HpBar3", &root.GetTransform());
    EXPECT_EQ(TransformExtensions::FindObjectWithName(root, "HpBar3"), &grandchild);
    EXPECT_EQ(TransformExtensions::FindObjectWithName(grandchild, "HpBar3"), nullptr);
}

TEST(TransformExtensionsTest, TagSearchesListDescendantsInDepthFirstOrder) {
    GameWorld world{GameWorld::Options::SceneOnly(1)};
    Scene& scene = world.GetScene();
    GameObject& root = scene.CreateObject("root");
    GameObject& a = scene.CreateObject("a", &root.GetTransform());
    GameObject& a1 = scene.CreateObject("a1", &a.GetTransform());
    GameObject& b = scene.CreateObject("b", &root.GetTransform());
    for (GameObject* o : {&a, &a1, &b})
        o->tag = "Bot";
    // Root carries the tag too, so a search that wrongly counted its starting object would show an
    // extra first entry below.
    root.tag = "Bot";
    EXPECT_EQ(TransformExtensions::FindObjectsWithTag(root, "Bot"), (std::vector<GameObject*>{&a, &a1, &b}));
    EXPECT_EQ(TransformExtensions::FindObjectWithTag(root, "Bot"), &a);
    EXPECT_TRUE(TransformExtensions::FindObjectsWithTag(a1, "Bot").empty());
}

TEST(TransformExtensionsTest, IsIntAndFormattedText) {
    EXPECT_TRUE(TransformExtensions::IsInt(3.0f));
    EXPECT_FALSE(TransformExtensions::IsInt(3.25f));
    EXPECT_TRUE(TransformExtensions::IsInt(-0.5f));
    struct Case {
        float value;
        int decimals;
        const char* text;
    };
    // A whole value drops its decimals even when one is asked for, so 2.0 with one decimal gives
    // "2" while 2.5 gives "2.5".
    const Case cases[] = {{2.0f, 1, "2"},   {2.5f, 1, "2.5"},        {1.5f, 1, "1.5"},
                          {-1.5f, 1, "-1"}, {1234.5f, 1, "1,234.5"}, {0, 0, "0"}};
    for (const Case& c : cases)
        EXPECT_EQ(TransformExtensions::FormattedText(c.value, c.decimals), c.text) << c.value;
}

TEST(NumberFormatTest, GroupsDigitsWhateverTheLocale) {
    struct Case {
        double value;
        const char* n0;
    };
    // 999 and 1000 sit on either side of the first separator. -0.2 rounds to zero at no decimals
    // and must lose its sign, giving "0" and not "-0".
    const Case cases[] = {{0, "0"},   {999, "999"}, {1000, "1,000"}, {10000, "10,000"}, {-1234567, "-1,234,567"},
                          {-0.2, "0"}};
    for (const Case& c : cases)
        EXPECT_EQ(NumberFormat::Grouped(c.value, 0), c.n0);
    EXPECT_EQ(NumberFormat::Multiplier(2), "x2");
    EXPECT_EQ(NumberFormat::Multiplier(1.5f), "x1.5");
}

TEST(MathUtilTest, SpiralCells) {
    // Index -1 is the centre. Indices 0 to 7 walk the eight neighbours, starting at (0, -1) and
    // passing (1, 0), (0, 1) and (-1, 0), and index 8 steps out to the next ring at (-1, -2).
    const std::pair<int, glm::vec2> cases[] = {{-1, {0, 0}}, {0, {0, -1}}, {1, {1, -1}}, {2, {1, 0}},   {3, {1, 1}},
                                               {4, {0, 1}},  {5, {-1, 1}}, {6, {-1, 0}}, {7, {-1, -1}}, {8, {-1, -2}}};
    for (const auto& [i, cell] : cases)
        EXPECT_EQ(MathUtil::SpiralPos(i), cell) << i;
}

TEST(MathUtilTest, AngularPosTurnsDegreesIntoADirection) {
    // A right angle has no exact floating-point radian value, so its cosine comes out near zero
    // and needs a tolerance.
    EXPECT_NEAR(MathUtil::AngularPos(90).x, 0, 1e-6);
    EXPECT_NEAR(MathUtil::AngularPos(90).y, 1, 1e-6);
    EXPECT_NEAR(MathUtil::AngularPos(180).x, -1, 1e-6);
}

TEST(MathUtilTest, ShuffleKeepsTheElementsAndFollowsTheSeed) {
    std::vector<int> a{1, 2, 3, 4, 5, 6, 7, 8}, b = a;
    // Equal seeds must give equal orders, which the comparison of a with b checks. Sorting a copy
    // afterwards shows that no element was lost or doubled.
    Random r1(3), r2(3);
    MathUtil::Shuffle(a, r1);
    MathUtil::Shuffle(b, r2);
    EXPECT_EQ(a, b);
    std::vector<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(RandomTest, RangesIncludeFloatEndsAndExcludeTheIntegerTop) {
    Random r(11);
    bool sawTop = false;
    for (int i = 0; i < 20000; ++i) {
        const int n = r.Range(10, 13);
        ASSERT_GE(n, 10);
        ASSERT_LT(n, 13);
        // 12 is the largest value Range(10, 13) may return. Seeing it proves that the excluded top
        // does not cost the value below it as well.
        sawTop |= n == 12;
        const float f = r.Range(0.5f, 0.7f);
        ASSERT_GE(f, 0.5f);
        ASSERT_LE(f, 0.7f);
    }
    EXPECT_TRUE(sawTop);
    // An integer range with equal ends has no value below its top, and it gives back the lower
    // end.
    EXPECT_EQ(r.Range(5, 5), 5);
}

TEST(FrameRateLimiterTest, SleepsAwayTheRestOfTheFrameBudget) {
    // One frame at 30 per second has about 33 ms, and 10 ms are used, which leaves 23. In the last
    // case 40 ms are used, and the negative rest becomes 0.
    EXPECT_EQ(FrameRateLimiter::SleepMillis(30, 0.010), 23);
    EXPECT_EQ(FrameRateLimiter::SleepMillis(60, 0.0), 0);
    EXPECT_EQ(FrameRateLimiter::SleepMillis(9999, 0.0), 0);
    EXPECT_EQ(FrameRateLimiter::SleepMillis(30, 0.040), 0);
    GameWorld world{GameWorld::Options::SceneOnly(1)};
    Scene& scene = world.GetScene();
    auto& limiter = scene.CreateObject("limiter").AddComponent<FrameRateLimiter>();
    // Starting from 2 makes the raise to 4 visible after a single frame.
    limiter.MaxFrames = 2;
    scene.Frame(0.5f); // 1000/4 - 500 < 0: no sleep, but the cap is raised
    EXPECT_FLOAT_EQ(limiter.MaxFrames, 4);
}

} // namespace
