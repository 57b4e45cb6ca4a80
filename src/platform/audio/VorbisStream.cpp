#include "platform/audio/VorbisStream.h"

#include "platform/core/GameError.h"
#include <algorithm>
#include <limits>
#include <string>
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace {
constexpr int MAX_CHANNELS = 2;
// Frames decoded at a time when reading through.
constexpr int READ_STEP = 4096;
// Room made up front for a whole decode, at most: a broken last page may claim hours.
constexpr int64_t RESERVE_AT_MOST_FRAMES = 44100 * 60;
} // namespace

VorbisStream::VorbisStream(std::shared_ptr<const std::vector<uint8_t>> bytes) : file(std::move(bytes)) {
    if (!file || file->size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        throw InvalidDataError("not an Ogg Vorbis stream that can be decoded");
    Open();
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    channels = info.channels;
    sampleRate = static_cast<int>(info.sample_rate);
    if (channels < 1 || channels > MAX_CHANNELS || sampleRate <= 0) {
        stb_vorbis_close(vorbis);
        throw InvalidDataError("an Ogg Vorbis stream of " + std::to_string(channels) +
                               " channels (mono or stereo only)");
    }
    // Read from the last page; the decoder is left where it stood, at the first sample. A file
    // without a readable last page is counted through once.
    const unsigned int length = stb_vorbis_stream_length_in_samples(vorbis);
    if (length > 0) {
        frames = length;
    } else {
        std::vector<int16_t> step(static_cast<size_t>(READ_STEP) * channels);
        for (int got; (got = Read(step.data(), READ_STEP)) > 0;)
            frames += got;
        Rewind();
    }
}

VorbisStream::~VorbisStream() {
    if (vorbis) stb_vorbis_close(vorbis);
}

void VorbisStream::Open() {
    int error = 0;
    vorbis = stb_vorbis_open_memory(file->data(), static_cast<int>(file->size()), &error, nullptr);
    if (!vorbis) throw InvalidDataError("not an Ogg Vorbis stream that can be decoded");
}

int VorbisStream::Read(int16_t* out, int count) {
    if (count <= 0) return 0;
    return stb_vorbis_get_samples_short_interleaved(vorbis, channels, out, count * channels);
}

void VorbisStream::Rewind() {
    // Opened afresh rather than seeked, so a replay decodes exactly the samples of the first.
    stb_vorbis_close(vorbis);
    vorbis = nullptr;
    Open();
}

std::vector<int16_t> VorbisStream::ReadToEnd() {
    std::vector<int16_t> samples;
    samples.reserve(static_cast<size_t>(std::min(frames, RESERVE_AT_MOST_FRAMES)) * channels);
    std::vector<int16_t> step(static_cast<size_t>(READ_STEP) * channels);
    for (int got; (got = Read(step.data(), READ_STEP)) > 0;)
        samples.insert(samples.end(), step.begin(), step.begin() + static_cast<ptrdiff_t>(got) * channels);
    return samples;
}
