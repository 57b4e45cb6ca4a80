#pragma once
// Writes 16-bit PCM to a WAV file as it comes; the header gets its sizes when the writer
// closes, so the file is valid once Close has run (the destructor closes too).
#include <cstdint>
#include <cstdio>
#include <string>

class WaveWriter {
public:
    // Throws FileNotFoundError when the file cannot be created.
    WaveWriter(const std::string& path, int channels, int sampleRate);
    ~WaveWriter();
    WaveWriter(const WaveWriter&) = delete;
    WaveWriter& operator=(const WaveWriter&) = delete;

    // `frames` frames of interleaved samples.
    void Append(const int16_t* samples, int64_t frames);
    void Close();
    int64_t Frames() const { return frames; }

private:
    void WriteHeader();

    FILE* file = nullptr;
    std::string path;
    int channels;
    int sampleRate;
    int64_t frames = 0;
};
