/*
 * Turns WAV bytes into interleaved 16-bit samples. Read loads the whole file and passes it to
 * Parse, which checks the RIFF header and walks the chunks, noting the format and where the data
 * lies. Conversion waits until the walk is over, so the two chunks may come in either order. Sizes
 * claimed by the file are cut to the bytes present before the contents are read.
 */
#include "platform/audio/WaveFile.h"

#include "platform/core/GameError.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {
constexpr uint16_t FORMAT_PCM = 1;
constexpr uint16_t FORMAT_FLOAT = 3;
constexpr uint16_t FORMAT_EXTENSIBLE = 0xFFFE;

uint32_t U32(const uint8_t* p) {
    // The top byte is made unsigned before the shift, since 0x80 << 24 does not fit a signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

int16_t ToShort(const uint8_t* p, int bits, bool isFloat) {
    if (isFloat) {
        float f;
        std::memcpy(&f, p, 4);
        return static_cast<int16_t>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
    }
    switch (bits) {
    // 8-bit WAV samples are unsigned around 128: 0 becomes −32768, 128 becomes 0 and 255 becomes
    // 32512.
    case 8: return static_cast<int16_t>((p[0] - 128) << 8);
    case 16: return static_cast<int16_t>(U16(p));
    // Skips the lowest byte and keeps the upper two, which carry the sign.
    case 24: return static_cast<int16_t>(U16(p + 1));
    default: return static_cast<int16_t>(U16(p + 2)); // 32-bit: the top half
    }
}
} // namespace

WaveFile::Data WaveFile::Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw FileNotFoundError(file.string() + ": cannot be read");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Parse(bytes, file.string());
}

WaveFile::Data WaveFile::Parse(const std::vector<uint8_t>& bytes, const std::string& where) {
    auto fail = [&where](const std::string& what) { return InvalidDataError(where + ": " + what); };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        throw fail("not a RIFF/WAVE file");

    Data data;
    uint16_t format = 0, bits = 0;
    const uint8_t* pcm = nullptr;
    size_t pcmSize = 0;
    // Walk the chunks; each is padded to an even size.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint8_t* chunk = bytes.data() + at;
        const size_t size = U32(chunk + 4);
        // The loop condition guarantees eight bytes at this position, so the subtraction cannot
        // wrap.
        const size_t available = std::min(size, bytes.size() - at - 8);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (available < 16) throw fail("format chunk too short");
            format = U16(chunk + 8);
            data.channels = U16(chunk + 10);
            data.sampleRate = static_cast<int>(U32(chunk + 12));
            bits = U16(chunk + 22);
            // An extensible header keeps the real format code in the first two bytes of its
            // subformat, 24 bytes into the chunk body, hence the need for 26.
            if (format == FORMAT_EXTENSIBLE && available >= 26) format = U16(chunk + 32);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            pcm = chunk + 8;
            pcmSize = available; // a file cut short keeps what is there
        }
        // Steps by the claimed size, so a chunk cut short ends the walk. A size of 5 moves on 14
        // bytes: header, body and one pad byte.
        at += 8 + size + (size & 1);
    }
    if (data.channels <= 0 || data.sampleRate <= 0) throw fail("no usable format chunk");
    if (!pcm) throw fail("no data chunk");
    const bool isFloat = format == FORMAT_FLOAT;
    if (!(format == FORMAT_PCM && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !(isFloat && bits == 32))
        throw fail("unsupported sample format " + std::to_string(format) + " with " + std::to_string(bits) + " bits");

    const size_t step = bits / 8;
    const size_t frameBytes = step * data.channels;
    // Whole frames only: 10 bytes of 16-bit stereo give 2 frames, 4 samples, and the last 2 bytes
    // are dropped. The format check above rules out a zero divisor.
    const size_t count = (pcmSize / frameBytes) * data.channels;
    data.samples.resize(count);
    for (size_t i = 0; i < count; ++i)
        data.samples[i] = ToShort(pcm + i * step, bits, isFloat);
    return data;
}
