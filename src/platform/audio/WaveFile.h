#pragma once
// Reading PCM WAV files into 16-bit samples (8, 16, 24 and 32-bit integer or 32-bit float
// data, any channel count and rate), the sound format of the game's effects.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class WaveFile {
public:
    struct Data {
        int channels = 0;
        int sampleRate = 0;
        std::vector<int16_t> samples; // interleaved
    };
    // Throws InvalidDataError naming the file and the fault when it is not a WAV we can read.
    static Data Read(const std::filesystem::path& file);
    // The same from bytes in memory; `where` names them in messages.
    static Data Parse(const std::vector<uint8_t>& bytes, const std::string& where);
};
