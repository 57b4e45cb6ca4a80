#pragma once
// Directions from angles, square-spiral grid cells, and list shuffling.
#include "platform/core/Random.h"
#include <glm/glm.hpp>
#include <utility>
#include <vector>

struct MathUtil {
    // (cos a, sin a) for an angle in degrees.
    static glm::vec2 AngularPos(float angle);
    // The i-th cell of a square spiral around the origin; (0, 0) for -1.
    static glm::vec2 SpiralPos(int i);
    // Fisher–Yates, front to back.
    template <class T> static void Shuffle(std::vector<T>& list, Random& random) {
        const int count = static_cast<int>(list.size());
        for (int k = 0; k < count - 1; ++k) {
            const int j = random.Range(k, count);
            std::swap(list[k], list[j]);
        }
    }
};
