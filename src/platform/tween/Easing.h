#pragma once
// Easing curves of the tweens: each maps the time fraction of a loop (0 … 1) to the fraction
// of the change applied. Every curve starts at 0 and ends at 1; Back and Elastic overshoot
// between. Tweens that name no curve use DEFAULT_EASE.
#include <cstdint>

enum class Ease : uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

class Easing {
public:
    static constexpr Ease DEFAULT_EASE = Ease::OutQuad;

    // The eased fraction for a time fraction t; t is clamped to 0 … 1 first.
    static float Evaluate(Ease ease, float t);
    // The curve's name as written in code ("InOutSine"), for messages and tools.
    static const char* Name(Ease ease);
};
