// Reading and writing WAV files: the formats the effects come in, and faults named with the file.
#include "platform/audio/WaveFile.h"
#include "WaveProbe.h"
#include "platform/audio/WaveWriter.h"
#include "platform/core/GameError.h"
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Builds WAV bytes in memory and checks what WaveFile makes of them, then does the same with a
// real file. MakeWav lays the chunks out in order, and the parse tests pass its result to
// WaveFile::Parse, whole or with its end cut off, under a name that must turn up in the faults.
// The last test goes through the disk instead: WaveWriter has to be gone before WaveFile::Read
// opens the file.
std::vector<uint8_t> MakeWav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                             const std::vector<uint8_t>& pcm, bool extraChunk = false) {
    std::vector<uint8_t> w;
    auto put = [&w](const void* p, size_t n) {
        w.insert(w.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
    };
    auto u32 = [&](uint32_t v) { put(&v, 4); };
    auto u16 = [&](uint16_t v) { put(&v, 2); };
    put("RIFF", 4);
    // The RIFF size stays 0, so the tests that parse this successfully also need a reader that
    // doesn't depend on it.
    u32(0);
    put("WAVE", 4);
    if (extraChunk) {
        put("LIST", 4);
        // The size says 3 but four bytes follow: a reader that skips only the stated size lands on
        // the pad byte and misses "fmt ".
        u32(3);
        put("abc\0", 4); // odd size, padded
    }
    put("fmt ", 4);
    u32(16);
    u16(format);
    u16(channels);
    u32(rate);
    u32(rate * channels * bits / 8);
    u16(static_cast<uint16_t>(channels * bits / 8));
    u16(bits);
    put("data", 4);
    u32(static_cast<uint32_t>(pcm.size()));
    put(pcm.data(), pcm.size());
    return w;
}

TEST(WaveFileTest, ReadsTheSampleFormatsToSixteenBits) {
    const std::vector<uint8_t> pcm16 = {0x00, 0x40, 0x00, 0xC0}; // 16384, -16384
    WaveFile::Data d = WaveFile::Parse(MakeWav(1, 1, 44100, 16, pcm16, true), "a.wav");
    EXPECT_EQ(d.channels, 1);
    EXPECT_EQ(d.sampleRate, 44100);
    EXPECT_EQ(d.samples, (std::vector<int16_t>{16384, -16384}));

    // 8-bit samples are unsigned with 128 as silence: 0x80 gives 0, and 0xFF gives (255 - 128) <<
    // 8 = 32512.
    d = WaveFile::Parse(MakeWav(1, 2, 22050, 8, {0x80, 0xFF}), "b.wav");
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.samples, (std::vector<int16_t>{0, 127 << 8}));

    float f[2] = {0.5f, -1.0f};
    std::vector<uint8_t> pcmFloat(8);
    std::memcpy(pcmFloat.data(), f, 8);
    d = WaveFile::Parse(MakeWav(3, 1, 48000, 32, pcmFloat), "c.wav");
    // 0.5 * 32767 is 16383.5, so rounding either way passes; -1.0 must give -32767, not -32768.
    EXPECT_NEAR(d.samples[0], 16384, 1);
    EXPECT_EQ(d.samples[1], -32767);
}

TEST(WaveFileTest, ACutShortFileKeepsItsWholeFrames) {
    std::vector<uint8_t> w = MakeWav(1, 2, 44100, 16, {1, 0, 2, 0, 3, 0, 4, 0});
    // Five of the eight data bytes remain, while the header still promises eight: one whole 4-byte
    // frame (1, 2) and a stray byte.
    w.resize(w.size() - 3); // the last frame is cut in half
    EXPECT_EQ(WaveFile::Parse(w, "cut.wav").samples, (std::vector<int16_t>{1, 2}));
}

TEST(WaveFileTest, FaultsNameTheFile) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* fault;
    };
    std::vector<uint8_t> noData = MakeWav(1, 1, 44100, 16, {});
    // With no samples the last eight bytes are the data chunk's id and size, so the file now ends
    // after "fmt ".
    noData.resize(noData.size() - 8);
    const Case cases[] = {
        {{'O', 'g', 'g', 'S'}, "not a RIFF/WAVE file"},
        {MakeWav(2, 1, 44100, 4, {0, 0}), "unsupported sample format"}, // ADPCM
        {noData, "no data chunk"},
    };
    for (const Case& c : cases) {
        try {
            WaveFile::Parse(c.bytes, "Audio/Sfx/Broken.wav");
            ADD_FAILURE() << c.fault;
        } catch (const InvalidDataError& e) {
            EXPECT_NE(std::string(e.what()).find("Audio/Sfx/Broken.wav"), std::string::npos);
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
    }
}

TEST(WaveFileTest, AWrittenFileReadsBackWithItsSizesInTheHeader) {
    wave_probe::TempWave file("writer");
    {
        WaveWriter w(file.path.string(), 2, 44100);
        const int16_t frames[] = {1, -1, 2, -2, 3, -3};
        // The count is in frames: two stereo frames are four samples, hence frames + 4 next.
        w.Append(frames, 2);
        w.Append(frames + 4, 1);
    }
    WaveFile::Data d = WaveFile::Read(file.path);
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.samples, (std::vector<int16_t>{1, -1, 2, -2, 3, -3}));
    // 44 header bytes, then 3 frames * 2 channels * 2 bytes.
    EXPECT_EQ(std::filesystem::file_size(file.path), 44u + 12u);
    EXPECT_THROW(WaveWriter("/nonexistent-folder/x.wav", 2, 44100), FileNotFoundError);
}

} // namespace
