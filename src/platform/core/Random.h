#pragma once
// The game's one random source. The generator and the mapping to ranges are our own
// so that a seed gives the same numbers with every standard library.
#include <cstdint>

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);

    // A float in [min, max], both ends included.
    float Range(float min, float max);
    // An integer in [min, max): the upper end is excluded; min when max <= min.
    int Range(int min, int max);
    // A float in [0, 1].
    float Value();
    uint32_t NextU32();

private:
    uint64_t state[2];
};
