// Easing curves: every curve starts at 0 and ends at 1, and the common ones have their
// textbook values in between.
#include "platform/tween/Easing.h"
#include <gtest/gtest.h>

namespace {

// Checks Easing::Evaluate at the ends of each curve, at known points from a table, and for its
// range over a fine grid. The first and last tests walk the Ease values as integers from Linear to
// InOutBounce, so a new curve is covered only if it is declared between those two.
TEST(EasingTest, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (int i = static_cast<int>(Ease::Linear); i <= static_cast<int>(Ease::InOutBounce); ++i) {
        const auto ease = static_cast<Ease>(i);
        EXPECT_NEAR(Easing::Evaluate(ease, 0.0f), 0.0f, 1e-5f) << Easing::Name(ease);
        EXPECT_NEAR(Easing::Evaluate(ease, 1.0f), 1.0f, 1e-5f) << Easing::Name(ease);
        // Outside the loop the curve holds its ends.
        EXPECT_NEAR(Easing::Evaluate(ease, -0.5f), 0.0f, 1e-5f) << Easing::Name(ease);
        EXPECT_NEAR(Easing::Evaluate(ease, 1.5f), 1.0f, 1e-5f) << Easing::Name(ease);
    }
}

struct MidValue {
    Ease ease;
    float t;
    float expected;
};

// Adds nothing of its own; it only carries the parameter, so each row of the table runs and fails
// as a separate test.
class EasingMidValueTest : public ::testing::TestWithParam<MidValue> {};

TEST_P(EasingMidValueTest, MatchesTheCurve) {
    const MidValue& c = GetParam();
    EXPECT_NEAR(Easing::Evaluate(c.ease, c.t), c.expected, 1e-4f) << Easing::Name(c.ease) << " at " << c.t;
}

// The values can be worked out by hand. InOutCubic at 0.25 is 4 * 0.25^3 = 0.0625, and at 0.75 its
// mirror image, 1 - 0.0625 = 0.9375. InBounce at 0.5 is 1 minus OutBounce there: 1 - 0.765625 =
// 0.234375.
INSTANTIATE_TEST_SUITE_P(
    CommonCurves, EasingMidValueTest,
    ::testing::Values(MidValue{Ease::Linear, 0.3f, 0.3f}, MidValue{Ease::InOutSine, 0.5f, 0.5f},
                      MidValue{Ease::InOutSine, 0.25f, 0.1464466f}, MidValue{Ease::InSine, 0.5f, 0.2928932f},
                      MidValue{Ease::OutSine, 0.5f, 0.7071068f}, MidValue{Ease::InQuad, 0.5f, 0.25f},
                      MidValue{Ease::OutQuad, 0.5f, 0.75f}, MidValue{Ease::InOutQuad, 0.25f, 0.125f},
                      MidValue{Ease::InOutCubic, 0.25f, 0.0625f}, MidValue{Ease::InOutCubic, 0.75f, 0.9375f},
                      MidValue{Ease::OutCubic, 0.5f, 0.875f}, MidValue{Ease::OutBounce, 0.5f, 0.765625f},
                      MidValue{Ease::OutBounce, 0.9f, 0.988125f}, MidValue{Ease::InBounce, 0.5f, 0.234375f},
                      MidValue{Ease::OutBack, 0.5f, 1.0876975f}));

TEST(EasingTest, DefaultIsOutQuad) {
    EXPECT_EQ(Easing::DEFAULT_EASE, Ease::OutQuad);
}

TEST(EasingTest, BackAndElasticOvershootWhileTheOthersStayInRange) {
    for (int i = static_cast<int>(Ease::Linear); i <= static_cast<int>(Ease::InOutBounce); ++i) {
        const auto ease = static_cast<Ease>(i);
        // Relies on the order of the enum: the Back and Elastic curves must stay next to each
        // other, with no other kind between InBack and InOutElastic.
        const bool overshoots = (ease >= Ease::InBack && ease <= Ease::InOutElastic);
        float lo = 0, hi = 1;
        // 201 samples, 0.005 apart, with both ends included.
        for (int k = 0; k <= 200; ++k) {
            const float v = Easing::Evaluate(ease, k / 200.0f);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // `lo` and `hi` start at 0 and 1, so they move only when a curve leaves that range. Going
        // past either end is enough, since some curves dip below 0 and others rise above 1.
        if (overshoots)
            EXPECT_TRUE(lo < -0.01f || hi > 1.01f) << Easing::Name(ease);
        else
            EXPECT_TRUE(lo >= -1e-5f && hi <= 1 + 1e-5f) << Easing::Name(ease);
    }
}

} // namespace
