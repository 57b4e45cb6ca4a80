#pragma once
// A sound: 16-bit samples at a rate, mono or stereo. Loaded by resource path from a WAV or an
// Ogg Vorbis file ("Audio/Sfx/Button" names assets/Audio/Sfx/Button.wav), or made from
// samples in code. The audio device uploads it on first play.
//
// A long Ogg Vorbis file (music) is streamed: the clip keeps the file's bytes and each voice
// playing it decodes the next stretch as the one before is heard. Short sounds are decoded whole.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class AudioClip {
public:
    AudioClip(std::string name, std::vector<int16_t> samples, int channels, int sampleRate);

    // Ogg Vorbis files at least this long are streamed.
    static constexpr float STREAM_FROM_SECONDS = 5.0f;

    // Reads a .wav or .ogg file; throws InvalidDataError naming the file and the fault.
    static std::shared_ptr<AudioClip> Load(const std::filesystem::path& file, const std::string& name);
    // How an Ogg Vorbis file becomes a clip: streamed when it lasts STREAM_FROM_SECONDS or
    // more, or as asked.
    enum class Decoding { ByLength, Whole, Streamed };
    // A clip of an Ogg Vorbis file's bytes; throws InvalidDataError.
    static std::shared_ptr<AudioClip> FromVorbis(const std::string& name, std::vector<uint8_t> file,
                                                 Decoding how = Decoding::ByLength);
    // Registers clips as a kind of the resource folder (".wav", ".ogg").
    static void RegisterKind();

    const std::string& Name() const { return name; }
    int Channels() const { return channels; }
    int SampleRate() const { return sampleRate; }
    int64_t Frames() const { return frames; }
    float Length() const { return static_cast<float>(Frames()) / static_cast<float>(sampleRate); }
    // The decoded samples, interleaved; empty for a streamed clip.
    const std::vector<int16_t>& Samples() const { return samples; }
    bool Streamed() const { return encoded != nullptr; }
    // A streamed clip's Ogg Vorbis file; null for a decoded one.
    const std::shared_ptr<const std::vector<uint8_t>>& Encoded() const { return encoded; }

private:
    friend class AudioDevice;
    AudioClip(std::string name, std::shared_ptr<const std::vector<uint8_t>> encoded, int channels, int sampleRate,
              int64_t frames);
    void CheckFormat() const;

    std::string name;
    std::vector<int16_t> samples; // interleaved
    std::shared_ptr<const std::vector<uint8_t>> encoded;
    int channels;
    int sampleRate;
    int64_t frames = 0;
    // The device buffer holding the samples, and which opened device made it.
    mutable uint32_t buffer = 0;
    mutable uint64_t bufferDevice = 0;
};
