/*
 * Turns angles and spiral indices into 2D positions by arithmetic alone, with no stored state.
 */
#include "core/MathUtil.h"

#include <cmath>

glm::vec2 MathUtil::AngularPos(float angle) {
    const float a = glm::radians(angle);
    return {std::cos(a), std::sin(a)};
}

glm::vec2 MathUtil::SpiralPos(int i) {
    if (i == -1) return {0, 0};
    const float a = static_cast<float>(i) + 1;
    // Ring c holds 8c cells, 2c to a side: i = 8 gives c = 2, d = 1, so (-1, -2).
    const float c = std::floor((std::sqrt(a) - 1) * 0.5f) + 1;
    const float d = std::fmod(a - c * 8 * (c - 1) * 0.5f, 8 * c);
    const float e = 2 * c;
    const int side = static_cast<int>(std::floor(d / e));
    const float along = std::fmod(d, e);
    switch (side) {
    case 0: return {d - c, -c};
    case 1: return {c, along - c};
    case 2: return {c - along, c};
    default: return {-c, c - along};
    }
}
