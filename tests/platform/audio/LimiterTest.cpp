// The master limiter: quiet sound passes untouched, loud sound is held under the ceiling
// without a jump in level, and the gain comes back once the loud part is over.
#include "platform/audio/Limiter.h"
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr int RATE = 44100;
constexpr int DELAY = Limiter::LOOKAHEAD - 1;

// Stereo frames of a signal given per frame and channel.
std::vector<float> Stereo(int frames, const std::function<float(int, int)>& at) {
    std::vector<float> s(static_cast<size_t>(frames) * 2);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < 2; ++c)
            s[static_cast<size_t>(f * 2 + c)] = at(f, c);
    return s;
}

float Peak(const std::vector<float>& s, size_t from = 0) {
    float p = 0;
    for (size_t i = from; i < s.size(); ++i)
        p = std::max(p, std::fabs(s[i]));
    return p;
}

TEST(LimiterTest, QuietSoundComesOutUnchangedOnlyDelayed) {
    Limiter limiter(2, RATE, -1.2f);
    const auto in = Stereo(4000, [](int f, int c) { return 0.8f * std::sin(0.05f * f + c); });
    auto out = in;
    limiter.Process(out.data(), 1000); // in two pieces: the state carries over
    limiter.Process(out.data() + 2000, 3000);
    for (int f = 0; f < DELAY; ++f)
        EXPECT_EQ(out[static_cast<size_t>(2 * f)], 0.0f);
    for (size_t i = 2 * DELAY; i < out.size(); ++i)
        ASSERT_EQ(out[i], in[i - 2 * DELAY]) << i;
    EXPECT_EQ(limiter.Gain(), 1.0f);
}

struct LoudCase {
    const char* name;
    std::function<float(int, int)> signal;
};

class LimiterLoudTest : public ::testing::TestWithParam<LoudCase> {};

TEST_P(LimiterLoudTest, StaysUnderTheCeilingWithoutAJumpAndRecovers) {
    Limiter limiter(2, RATE, -1.2f);
    // Half a second of the loud signal, then a quiet tone.
    const int loud = RATE / 2;
    const auto in = Stereo(
        RATE * 3 / 2, [&](int f, int c) { return f < loud ? GetParam().signal(f, c) : 0.1f * std::sin(0.07f * f); });
    auto out = in;
    std::vector<float> gains;
    for (size_t f = 0; f < in.size() / 2; ++f) {
        limiter.Process(out.data() + 2 * f, 1);
        gains.push_back(limiter.Gain());
    }
    EXPECT_LE(Peak(out), limiter.Ceiling() + 1e-6f);
    // The level ramps: no step bigger than one lookahead's share between frames.
    float step = 0;
    for (size_t i = 1; i < gains.size(); ++i)
        step = std::max(step, std::fabs(gains[i] - gains[i - 1]));
    EXPECT_LE(step, 1.0f / Limiter::LOOKAHEAD + 1e-6f);
    EXPECT_LT(*std::min_element(gains.begin(), gains.end()), 0.9f); // it did limit
    EXPECT_GT(gains.back(), 0.99f);                                 // and has let go a second later
}

INSTANTIATE_TEST_SUITE_P(
    Signals, LimiterLoudTest,
    ::testing::Values(LoudCase{"SingleSpike", [](int f, int) { return f == 5000 ? 4.0f : 0.0f; }},
                      LoudCase{"SpikeAtTheFirstFrame", [](int f, int) { return f == 0 ? -3.0f : 0.0f; }},
                      LoudCase{"SquareThreeTimesFullScale", [](int f, int) { return (f / 50) % 2 ? 3.0f : -3.0f; }},
                      LoudCase{"OneChannelOnly",
                               [](int f, int c) { return c == 1 ? 2.0f * std::sin(0.03f * f) : 0.0f; }},
                      LoudCase{"FortyTonesAtOnce",
                               [](int f, int) {
                                   float s = 0;
                                   for (int k = 0; k < 40; ++k)
                                       s += 0.5f * std::sin(0.01f * f * (k + 1) + k);
                                   return s;
                               }}),
    [](const ::testing::TestParamInfo<LoudCase>& info) { return std::string(info.param.name); });

TEST(LimiterTest, SixteenBitOutputOfTheLoudestMixPeaksBelowMinusOneDb) {
    Limiter limiter(2, RATE, -1.2f);
    auto in = Stereo(RATE / 4, [](int f, int) { return (f / 20) % 2 ? 10.0f : -10.0f; });
    std::vector<int16_t> out(in.size());
    limiter.ProcessTo(in.data(), out.data(), static_cast<int>(in.size() / 2));
    int peak = 0;
    for (int16_t s : out)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_LE(20 * std::log10(peak / 32768.0), -1.0);
}

} // namespace
