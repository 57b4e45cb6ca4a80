/*
 * Turns sound files or raw samples into clips that are either decoded whole or kept as encoded
 * bytes for streaming. Load picks the reader by file extension, and FromVorbis opens a decoder to
 * learn the length before choosing between the two forms. Each form has its own constructor, and
 * both pass through CheckFormat, so a finished clip has one or two channels and a positive sample
 * rate.
 */
#include "platform/audio/AudioClip.h"

#include "platform/audio/VorbisStream.h"
#include "platform/audio/WaveFile.h"
#include "platform/core/GameError.h"
#include "platform/resources/Resources.h"
#include <algorithm>
#include <fstream>

namespace {
constexpr int MAX_CHANNELS = 2;

std::string Lower(std::string s) {
    // Taking unsigned char matters: std::tolower is undefined for negative values, which a plain
    // char can hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) throw FileNotFoundError(file.string() + ": cannot be read");
    // The file was opened at its end, so tellg gives its size; a failed tellg returns -1, which
    // the clamp turns into 0 rather than a huge size.
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max<std::streamoff>(0, in.tellg())));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) throw InvalidDataError("cannot be read whole");
    return bytes;
}
} // namespace

AudioClip::AudioClip(std::string name, std::vector<int16_t> samples, int channels, int sampleRate)
    : name(std::move(name)), samples(std::move(samples)), channels(channels), sampleRate(sampleRate) {
    // Must come before the modulo and division below, which would divide by zero with no channels.
    CheckFormat();
    // Drops a trailing incomplete frame: 5 stereo samples become 4, so 2 frames. The this-> is
    // needed because the parameter of the same name has been moved from.
    this->samples.resize(this->samples.size() - this->samples.size() % channels);
    frames = static_cast<int64_t>(this->samples.size()) / channels;
}

AudioClip::AudioClip(std::string name, std::shared_ptr<const std::vector<uint8_t>> encoded, int channels,
                     int sampleRate, int64_t frames)
    : name(std::move(name)), encoded(std::move(encoded)), channels(channels), sampleRate(sampleRate), frames(frames) {
    CheckFormat();
}

void AudioClip::CheckFormat() const {
    if (channels < 1 || channels > MAX_CHANNELS)
        throw InvalidDataError("sound \"" + name + "\": " + std::to_string(channels) +
                               " channels (mono or stereo only)");
    if (sampleRate <= 0) throw InvalidDataError("sound \"" + name + "\": no sample rate");
}

std::shared_ptr<AudioClip> AudioClip::FromVorbis(const std::string& name, std::vector<uint8_t> file, Decoding how) {
    auto bytes = std::make_shared<const std::vector<uint8_t>>(std::move(file));
    // Only the headers and the last page are read to learn the length.
    VorbisStream stream(bytes);
    const float seconds = static_cast<float>(stream.Frames()) / static_cast<float>(stream.SampleRate());
    // With ByLength, 220500 frames at 44100 Hz last exactly 5 s and are streamed; one frame fewer
    // is decoded whole.
    const bool streamed = how == Decoding::Streamed || (how == Decoding::ByLength && seconds >= STREAM_FROM_SECONDS);
    if (!streamed) return std::make_shared<AudioClip>(name, stream.ReadToEnd(), stream.Channels(), stream.SampleRate());
    // Uses new because this constructor is private and std::make_shared cannot reach it.
    return std::shared_ptr<AudioClip>(
        new AudioClip(name, std::move(bytes), stream.Channels(), stream.SampleRate(), stream.Frames()));
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& file, const std::string& name) {
    // The wave reader names the file in its own faults.
    if (Lower(file.extension().string()) != ".ogg") {
        WaveFile::Data data = WaveFile::Read(file);
        try {
            return std::make_shared<AudioClip>(name, std::move(data.samples), data.channels, data.sampleRate);
        } catch (const InvalidDataError& e) {
            // CheckFormat knows just the clip's name, so the file is added here.
            throw InvalidDataError(file.string() + ": " + e.what());
        }
    }
    std::vector<uint8_t> bytes = ReadBytes(file);
    try {
        return FromVorbis(name, std::move(bytes));
    } catch (const InvalidDataError& e) {
        throw InvalidDataError(file.string() + ": " + e.what());
    }
}

void AudioClip::RegisterKind() {
    Resources::Instance().RegisterKind<AudioClip>(
        "sound", {".wav", ".ogg"}, [](const std::filesystem::path& file, const std::string& path) {
            return Load(file, std::filesystem::path(path).filename().string());
        });
}
