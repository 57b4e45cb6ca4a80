#pragma once
// The sound device behind the audio system: an OpenAL Soft device and context, kept out of
// every header. Plays voices (device sources) of clips with a gain and a pitch. Opening never
// fails: without a usable device every call quietly does nothing.
//
// A streamed clip plays through a short queue of device buffers, refilled by FeedStreams from
// the voice's own decoder as they are heard; looping goes on from the start without a gap.
#include <cstdint>
#include <memory>
#include <vector>

class AudioClip;

class AudioDevice {
public:
    enum class Kind {
        None,     // nothing opened: silence
        Speakers, // the machine's default output, mixing in real time
        Null,     // OpenAL Soft's null output: mixes in real time into nothing
        Loopback, // mixes only when asked, into memory (the wave file)
    };

    static std::unique_ptr<AudioDevice> OpenSpeakers();
    static std::unique_ptr<AudioDevice> OpenNull();
    // Throws InvalidOperationError when OpenAL Soft's loopback rendering is not available.
    static std::unique_ptr<AudioDevice> OpenLoopback(int sampleRate, int channels);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    Kind GetKind() const { return kind; }
    bool IsOpen() const { return kind != Kind::None; }

    // Voices; 0 is "no voice" (when the device has no more, or none at all).
    uint32_t CreateVoice();
    void DeleteVoice(uint32_t voice);
    void Play(uint32_t voice, const AudioClip& clip, bool loop, float gain, float pitch);
    void Stop(uint32_t voice);
    void SetGain(uint32_t voice, float gain);
    void SetPitch(uint32_t voice, float pitch);
    void SetLoop(uint32_t voice, bool loop);
    void SetListenerGain(float gain);
    // Decodes the next stretch of every streaming voice into the buffers it has finished. Called
    // once a frame, before the device mixes it.
    void FeedStreams();
    // The pitch a voice really plays at: above zero and within reason.
    static float EffectivePitch(float pitch);

    // Loopback only: mixes the next `frames` frames of interleaved float samples into `out`
    // (full scale is ±1; a loud mix goes past it, for the master limiter to bring back).
    void Render(float* out, int frames);

    // A streaming voice keeps this many buffers of this many frames queued: 0.74 s at 44.1 kHz,
    // more than the longest frame the scene runs, so a frame's mix never runs dry.
    static constexpr int STREAM_BUFFERS = 4;
    static constexpr int STREAM_BUFFER_FRAMES = 8192;

private:
    AudioDevice() = default;
    bool MakeContext(const int* attributes);
    uint32_t BufferOf(const AudioClip& clip);
    struct Stream;
    Stream* StreamOf(uint32_t voice);
    void StartStream(uint32_t voice, const AudioClip& clip, bool loop);
    // Decodes the voice's next stretch into `buffer`; false when nothing is left to play.
    bool Fill(Stream& stream, uint32_t buffer);
    void EndStream(uint32_t voice);

    Kind kind = Kind::None;
    void* device = nullptr;        // ALCdevice
    void* context = nullptr;       // ALCcontext
    void* renderSamples = nullptr; // alcRenderSamplesSOFT
    uint64_t serial = 0;           // which opened device made a clip's buffer
    std::vector<uint32_t> buffers;
    std::vector<uint32_t> voices;
    std::vector<std::unique_ptr<Stream>> streams;
    std::vector<int16_t> streamChunk; // one buffer's samples, reused
};
