/*
 * Streams 16-bit samples to disk behind a header that is written twice. The constructor puts down
 * a header with empty sizes to hold the place, and Append adds samples after it and counts the
 * frames. Close goes back and fills in the sizes from that count.
 */
#include "platform/audio/WaveWriter.h"

#include "platform/core/GameError.h"
#include <cstring>

namespace {
constexpr int HEADER_BYTES = 44;
constexpr int BITS = 16;

// Lowest byte first, whatever the host's order: 44100 (0xAC44) becomes 44 AC 00 00.
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
} // namespace

WaveWriter::WaveWriter(const std::string& path, int channels, int sampleRate)
    : path(path), channels(channels), sampleRate(sampleRate) {
    file = std::fopen(path.c_str(), "wb");
    if (!file) throw FileNotFoundError(path + ": cannot be written");
    WriteHeader(); // sizes of zero until Close
}

WaveWriter::~WaveWriter() {
    Close();
}

void WaveWriter::Append(const int16_t* samples, int64_t count) {
    if (!file || count <= 0) return;
    // WAV is little-endian, as every machine the game runs on.
    std::fwrite(samples, sizeof(int16_t) * channels, static_cast<size_t>(count), file);
    frames += count;
}

void WaveWriter::WriteHeader() {
    const uint32_t dataBytes = static_cast<uint32_t>(frames * channels * (BITS / 8));
    uint8_t h[HEADER_BYTES];
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 176400 bytes of data give 176436.
    Put32(h + 4, HEADER_BYTES - 8 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    Put16(h + 20, 1); // PCM
    Put16(h + 22, static_cast<uint16_t>(channels));
    Put32(h + 24, static_cast<uint32_t>(sampleRate));
    Put32(h + 28, static_cast<uint32_t>(sampleRate * channels * (BITS / 8)));
    Put16(h + 32, static_cast<uint16_t>(channels * (BITS / 8)));
    Put16(h + 34, BITS);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, dataBytes);
    std::fseek(file, 0, SEEK_SET);
    std::fwrite(h, 1, HEADER_BYTES, file);
    // Back to the end, so that the first Append lands behind the header.
    std::fseek(file, 0, SEEK_END);
}

void WaveWriter::Close() {
    // Lets the destructor run after an explicit Close without closing twice.
    if (!file) return;
    WriteHeader();
    std::fclose(file);
    file = nullptr;
}
