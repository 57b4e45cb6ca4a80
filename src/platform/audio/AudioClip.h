#pragma once
// A sound: 16-bit samples at a rate, mono or stereo. Loaded by resource path from a WAV or an
// Ogg Vorbis file ("Audio/Sfx/Button" names assets/Audio/Sfx/Button.wav), or made from
// samples in code. The audio device uploads it on first play.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class AudioClip {
public:
    AudioClip(std::string name, std::vector<int16_t> samples, int channels, int sampleRate);

    // Reads a .wav or .ogg file; throws InvalidDataError naming the file and the fault.
    static std::shared_ptr<AudioClip> Load(const std::filesystem::path& file, const std::string& name);
    // Registers clips as a kind of the resource folder (".wav", ".ogg").
    static void RegisterKind();

    const std::string& Name() const { return name; }
    int Channels() const { return channels; }
    int SampleRate() const { return sampleRate; }
    int64_t Frames() const { return static_cast<int64_t>(samples.size()) / channels; }
    float Length() const { return static_cast<float>(Frames()) / static_cast<float>(sampleRate); }
    const std::vector<int16_t>& Samples() const { return samples; }

private:
    friend class AudioDevice;
    std::string name;
    std::vector<int16_t> samples; // interleaved
    int channels;
    int sampleRate;
    // The device buffer holding the samples, and which opened device made it.
    mutable uint32_t buffer = 0;
    mutable uint64_t bufferDevice = 0;
};
