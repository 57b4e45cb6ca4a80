#pragma once
// An Ogg Vorbis file held in memory, decoded a stretch at a time into 16-bit interleaved
// samples: long music plays from a few kilobytes of decoded sound instead of the whole track.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct stb_vorbis;

class VorbisStream {
public:
    // Throws InvalidDataError when the bytes are not an Ogg Vorbis stream of one or two channels.
    explicit VorbisStream(std::shared_ptr<const std::vector<uint8_t>> file);
    ~VorbisStream();
    VorbisStream(const VorbisStream&) = delete;
    VorbisStream& operator=(const VorbisStream&) = delete;

    int Channels() const { return channels; }
    int SampleRate() const { return sampleRate; }
    // Sample frames in the whole stream.
    int64_t Frames() const { return frames; }

    // Decodes up to `count` frames into `out` (room for count × Channels() samples) and returns
    // how many it wrote: fewer only at the end of the stream.
    int Read(int16_t* out, int count);
    // Back to the first sample.
    void Rewind();
    // The rest of the stream, from where it stands to its end.
    std::vector<int16_t> ReadToEnd();

private:
    void Open();

    std::shared_ptr<const std::vector<uint8_t>> file;
    stb_vorbis* vorbis = nullptr;
    int channels = 0;
    int sampleRate = 0;
    int64_t frames = 0;
};
