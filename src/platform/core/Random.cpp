/*
 * Produces repeatable random numbers from a 128-bit state. Seed fills the state, NextU32 advances
 * it, and both ranges draw through NextU32, so the order of calls decides the results.
 */
#include "platform/core/Random.h"

namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
} // namespace

void Random::Seed(uint64_t seed) {
    // Each call advances the seed, so the two words differ and are never both zero, a state
    // xorshift could not leave.
    state[0] = SplitMix(seed);
    state[1] = SplitMix(seed);
}

uint32_t Random::NextU32() {
    // xorshift128+: fast, and good enough for a game's dice.
    uint64_t s1 = state[0];
    const uint64_t s0 = state[1];
    state[0] = s0;
    s1 ^= s1 << 23;
    state[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
    return static_cast<uint32_t>((state[1] + s0) >> 32);
}

float Random::Value() {
    // 24 bits map exactly onto floats in [0, 1], with 1 reachable.
    return static_cast<float>(NextU32() >> 8) / static_cast<float>(0xFFFFFF);
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widened to 64 bits because max - min can exceed an int.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Scales by the high half of the product: with a span of 6, a draw of 0x80000000 gives min +
    // 3.
    return static_cast<int>(min + static_cast<int64_t>((static_cast<uint64_t>(NextU32()) * span) >> 32));
}
