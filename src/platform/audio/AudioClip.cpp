#include "platform/audio/AudioClip.h"

#include "platform/audio/WaveFile.h"
#include "platform/core/GameError.h"
#include "platform/resources/Resources.h"
#include <algorithm>
#include <cstdlib>
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace {
constexpr int MAX_CHANNELS = 2;

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::shared_ptr<AudioClip> LoadVorbis(const std::filesystem::path& file, const std::string& name) {
    int channels = 0, rate = 0;
    short* decoded = nullptr;
    const int frames = stb_vorbis_decode_filename(file.string().c_str(), &channels, &rate, &decoded);
    if (frames < 0 || !decoded) throw InvalidDataError(file.string() + ": not an Ogg Vorbis file that can be decoded");
    std::vector<int16_t> samples(decoded, decoded + static_cast<size_t>(frames) * channels);
    std::free(decoded);
    return std::make_shared<AudioClip>(name, std::move(samples), channels, rate);
}
} // namespace

AudioClip::AudioClip(std::string name, std::vector<int16_t> samples, int channels, int sampleRate)
    : name(std::move(name)), samples(std::move(samples)), channels(channels), sampleRate(sampleRate) {
    if (channels < 1 || channels > MAX_CHANNELS)
        throw InvalidDataError("sound \"" + this->name + "\": " + std::to_string(channels) +
                               " channels (mono or stereo only)");
    if (sampleRate <= 0) throw InvalidDataError("sound \"" + this->name + "\": no sample rate");
    this->samples.resize(this->samples.size() - this->samples.size() % channels);
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& file, const std::string& name) {
    if (Lower(file.extension().string()) == ".ogg") return LoadVorbis(file, name);
    WaveFile::Data data = WaveFile::Read(file);
    try {
        return std::make_shared<AudioClip>(name, std::move(data.samples), data.channels, data.sampleRate);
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
