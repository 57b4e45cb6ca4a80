/*
 * Computes easing curves as pure functions of a time fraction, with no state between calls.
 * Evaluate clamps the fraction and picks the formula. Several families are built from their In
 * form: Out is the mirror 1 - in(1 - t), and InOut joins two half-size copies. Bounce goes the
 * other way and starts from its Out form.
 */
#include "platform/tween/Easing.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
constexpr float PI = 3.14159265358979f;
constexpr float HALF_PI = PI / 2;
// The usual overshoot of the Back curves (about 10 % past the end).
constexpr float BACK_OVERSHOOT = 1.70158f;
constexpr float BACK_OVERSHOOT_IN_OUT = BACK_OVERSHOOT * 1.525f;
// One oscillation every 0.3 of the loop for the Elastic curves.
constexpr float ELASTIC_PERIOD = 0.3f;
constexpr float ELASTIC_PERIOD_IN_OUT = 0.45f;

float OutBounce(float t) {
    // Four parabolic arcs, each lower than the one before, meeting at 1.
    constexpr float n = 7.5625f;
    // d squared equals n, so the first arc reaches exactly 1 at t = 1 / d, where the second takes
    // over.
    constexpr float d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        // Centres t on the arc's lowest point, where the value is 0.75. At both edges t is 0.5 / d
        // away, which adds 0.25 and gives 1, so neighbouring arcs meet.
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// The curve passed in must map 0 to 0 and 1 to 1 for the halves to meet at 0.5. With InCubic, t =
// 0.25 gives 0.0625 and t = 0.75 gives 0.9375.
float InOut(float (*in)(float), float t) {
    return t < 0.5f ? in(t * 2) / 2 : 1 - in((1 - t) * 2) / 2;
}

float InPow(float t, int power) {
    float r = 1;
    for (int i = 0; i < power; ++i)
        r *= t;
    return r;
}
float InCubic(float t) {
    return t * t * t;
}
// The fixed-power wrappers have the one-argument signature that InOut takes.
float InQuart(float t) {
    return InPow(t, 4);
}
float InQuint(float t) {
    return InPow(t, 5);
}
float InExpo(float t) {
    // The power alone would give 2^-10, about 0.001, at t = 0, so the start is returned as an
    // exact 0.
    return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
}
float InCirc(float t) {
    return 1 - std::sqrt(std::max(0.0f, 1 - t * t));
}

float InElastic(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    // A quarter period of phase makes the sine -1 at t = 1, so the swing grows into the end value
    // 1.
    const float s = period / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * (2 * PI) / period);
}
} // namespace

float Easing::Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * HALF_PI);
    case Ease::OutSine: return std::sin(t * HALF_PI);
    case Ease::InOutSine: return -(std::cos(PI * t) - 1) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic: return InCubic(t);
    case Ease::OutCubic: return 1 - InCubic(1 - t);
    case Ease::InOutCubic: return InOut(InCubic, t);
    case Ease::InQuart: return InQuart(t);
    case Ease::OutQuart: return 1 - InQuart(1 - t);
    case Ease::InOutQuart: return InOut(InQuart, t);
    case Ease::InQuint: return InQuint(t);
    case Ease::OutQuint: return 1 - InQuint(1 - t);
    case Ease::InOutQuint: return InOut(InQuint, t);
    case Ease::InExpo: return InExpo(t);
    // The mirrored case of InExpo: without the test the curve would stop at about 0.999.
    case Ease::OutExpo: return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo: return InOut(InExpo, t);
    case Ease::InCirc: return InCirc(t);
    case Ease::OutCirc: return std::sqrt(std::max(0.0f, 1 - (t - 1) * (t - 1)));
    case Ease::InOutCirc: return InOut(InCirc, t);
    // Dips below 0 before rising: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088.
    case Ease::InBack: return t * t * ((BACK_OVERSHOOT + 1) * t - BACK_OVERSHOOT);
    case Ease::OutBack: {
        const float u = t - 1;
        return u * u * ((BACK_OVERSHOOT + 1) * u + BACK_OVERSHOOT) + 1;
    }
    case Ease::InOutBack: {
        const float s = BACK_OVERSHOOT_IN_OUT;
        if (t < 0.5f) {
            const float u = t * 2;
            return u * u * ((s + 1) * u - s) / 2;
        }
        // u runs from -1 to 0 here, which takes the result from 0.5 to 1.
        const float u = t * 2 - 2;
        return (u * u * ((s + 1) * u + s) + 2) / 2;
    }
    case Ease::InElastic: return InElastic(t, ELASTIC_PERIOD);
    case Ease::OutElastic: return 1 - InElastic(1 - t, ELASTIC_PERIOD);
    // Written out because InOut cannot pass on the period.
    case Ease::InOutElastic:
        return t < 0.5f ? InElastic(t * 2, ELASTIC_PERIOD_IN_OUT) / 2
                        : 1 - InElastic((1 - t) * 2, ELASTIC_PERIOD_IN_OUT) / 2;
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - t * 2)) / 2 : (1 + OutBounce(t * 2 - 1)) / 2;
    }
    // Reached only by a value outside the enumeration, which then behaves as Linear.
    return t;
}

const char* Easing::Name(Ease ease) {
    // The enum value is the index, so the names must stay in the order of Ease.
    static constexpr const char* NAMES[] = {
        "Linear",    "InSine",     "OutSine",    "InOutSine",    "InQuad",     "OutQuad",   "InOutQuad",   "InCubic",
        "OutCubic",  "InOutCubic", "InQuart",    "OutQuart",     "InOutQuart", "InQuint",   "OutQuint",    "InOutQuint",
        "InExpo",    "OutExpo",    "InOutExpo",  "InCirc",       "OutCirc",    "InOutCirc", "InBack",      "OutBack",
        "InOutBack", "InElastic",  "OutElastic", "InOutElastic", "InBounce",   "OutBounce", "InOutBounce",
    };
    const auto i = static_cast<size_t>(ease);
    return i < std::size(NAMES) ? NAMES[i] : "Unknown";
}
