#pragma once
// Helpers for listening to what the audio system mixed: synthesised clips, and loudness and
// pitch measured over stretches of a WAV file.
#include "platform/audio/AudioClip.h"
#include "platform/audio/WaveFile.h"
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace wave_probe {

// A sine tone, mono at 44.1 kHz.
inline std::shared_ptr<AudioClip> Tone(const std::string& name, float hz, float seconds, float amplitude = 0.5f) {
    const int rate = 44100;
    std::vector<int16_t> s(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * i / rate)));
    return std::make_shared<AudioClip>(name, std::move(s), 1, rate);
}

// A file name of its own in the temporary folder, removed when the probe goes.
struct TempWave {
    std::filesystem::path path;
    explicit TempWave(const std::string& stem)
        : path(std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(::getpid()) + ".wav")) {}
    ~TempWave() {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

// Root-mean-square level (0 … 1) of the left channel between two times.
inline float Rms(const WaveFile::Data& w, double from, double to) {
    const int64_t frames = static_cast<int64_t>(w.samples.size()) / w.channels;
    const int64_t a = std::max<int64_t>(0, static_cast<int64_t>(from * w.sampleRate));
    const int64_t b = std::min<int64_t>(frames, static_cast<int64_t>(to * w.sampleRate));
    if (b <= a) return 0;
    double sum = 0;
    for (int64_t i = a; i < b; ++i) {
        const double v = w.samples[static_cast<size_t>(i * w.channels)] / 32768.0;
        sum += v * v;
    }
    return static_cast<float>(std::sqrt(sum / static_cast<double>(b - a)));
}

// The tone's frequency between two times, from its rising zero crossings.
inline float Frequency(const WaveFile::Data& w, double from, double to) {
    const int64_t a = static_cast<int64_t>(from * w.sampleRate);
    const int64_t b = static_cast<int64_t>(to * w.sampleRate);
    int crossings = 0;
    for (int64_t i = a + 1; i < b; ++i) {
        const int16_t prev = w.samples[static_cast<size_t>((i - 1) * w.channels)];
        const int16_t cur = w.samples[static_cast<size_t>(i * w.channels)];
        if (prev < 0 && cur >= 0) ++crossings;
    }
    return static_cast<float>(crossings / (to - from));
}

} // namespace wave_probe
