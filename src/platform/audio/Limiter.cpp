#include "platform/audio/Limiter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

Limiter::Limiter(int channels, int sampleRate, float ceilingDb)
    : channels(channels), ceiling(std::pow(10.0f, ceilingDb / 20.0f)),
      release(1.0f - std::exp(-1.0f / (RELEASE_SECONDS * static_cast<float>(sampleRate)))),
      delayed(static_cast<size_t>(LOOKAHEAD * channels), 0.0f), wanted(LOOKAHEAD, 1.0f), held(LOOKAHEAD, 1.0f) {}

void Limiter::Process(float* samples, int frames) {
    for (int f = 0; f < frames; ++f) {
        float* frame = samples + static_cast<std::ptrdiff_t>(f) * channels;
        const size_t slot = static_cast<size_t>(count % LOOKAHEAD);
        const size_t out = static_cast<size_t>((count + 1) % LOOKAHEAD); // the frame LOOKAHEAD − 1 back

        // 1. The gain this frame needs to stay under the ceiling.
        float peak = 0;
        for (int c = 0; c < channels; ++c)
            peak = std::max(peak, std::fabs(frame[c]));
        wanted[slot] = peak > ceiling ? ceiling / peak : 1.0f;

        // 2. The lowest need over the lookahead, reached at once, left slowly.
        const float lowest = *std::min_element(wanted.begin(), wanted.end());
        releasing = std::min(lowest, releasing + (1.0f - releasing) * release);
        held[out] = releasing;

        // 3. The frame that comes out gets the mean of the held gains around it: a ramp that is
        //    already down at every peak, because each held gain covers the peak's own frame.
        float sum = 0;
        for (float h : held)
            sum += h;
        const float gain = sum / LOOKAHEAD;

        // 4. The new frame waits its turn; the one LOOKAHEAD − 1 frames back leaves, scaled.
        float* arriving = delayed.data() + slot * static_cast<size_t>(channels);
        const float* leaving = delayed.data() + out * static_cast<size_t>(channels);
        for (int c = 0; c < channels; ++c)
            arriving[c] = frame[c];
        for (int c = 0; c < channels; ++c)
            frame[c] = leaving[c] * gain;
        lastGain = gain;
        ++count;
    }
}

void Limiter::ProcessTo(float* in, int16_t* out, int frames) {
    Process(in, frames);
    const size_t n = static_cast<size_t>(frames) * static_cast<size_t>(channels);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(in[i], -1.0f, 1.0f) * 32767.0f));
}
