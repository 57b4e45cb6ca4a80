#pragma once
// The master limiter: holds the mix under a ceiling so that a pile of effects never clips.
// It looks a little ahead (LOOKAHEAD samples, about 0.7 ms at 44.1 kHz) so the gain is already
// down when a peak arrives, ramps it down over that stretch instead of stepping, and lets it
// come back over about RELEASE_SECONDS. Below the ceiling the sound passes untouched, only
// delayed by LOOKAHEAD − 1 samples. Deterministic, and allocation-free after construction.
#include <cstdint>
#include <vector>

class Limiter {
public:
    static constexpr int LOOKAHEAD = 32;
    static constexpr float RELEASE_SECONDS = 0.12f;

    // `ceilingDb` is in dB below full scale (−1.2 keeps 16-bit peaks at or under −1 dBFS).
    Limiter(int channels, int sampleRate, float ceilingDb);

    // Limits `frames` frames of interleaved samples in place.
    void Process(float* samples, int frames);
    // Limits float frames into interleaved 16-bit samples (`out` may not alias `in`).
    void ProcessTo(float* in, int16_t* out, int frames);

    float Ceiling() const { return ceiling; }
    // The gain applied to the last frame that came out (1 when nothing was loud).
    float Gain() const { return lastGain; }

private:
    int channels;
    float ceiling;
    float release; // per-sample step of the gain's way back toward 1
    // Ring buffers of LOOKAHEAD entries, indexed by the running frame count.
    std::vector<float> delayed; // frames waiting to come out
    std::vector<float> wanted;  // the gain each waiting frame needs
    std::vector<float> held;    // the lowest wanted gain over the lookahead, with release
    int64_t count = 0;
    float releasing = 1;
    float lastGain = 1;
};
