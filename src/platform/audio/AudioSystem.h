#pragma once
// The sound of a scene: opens the device, gives every AudioSource its voices, hands volume and
// pitch changes to the device once a frame, applies the listener volume, and with a wave file
// mixes each frame's share of samples (frame time × 44.1 kHz) into it, in step with game time,
// through the master limiter (peaks stay under MASTER_CEILING_DB however many sounds pile up).
// Create one beside the scene, before its objects; it joins the scene and leaves when destroyed:
//
//   Scene scene;
//   AudioSystem audio(scene, AudioSystem::Output::Silent);
//
// OpenAL has one current context per program: one AudioSystem at a time.
#include "platform/scene/SceneSystem.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AudioDevice;
class AudioSource;
class Limiter;
class Scene;
class WaveWriter;

class AudioSystem : public SceneSystem {
public:
    enum class Output {
        Speakers, // the machine's sound output; silence when there is none
        Silent,   // a device that mixes into nothing (headless runs)
        Wave,     // mixes into a WAV file, frame by frame with game time
    };
    static constexpr int SAMPLE_RATE = 44100;
    static constexpr int CHANNELS = 2;
    // Room left under full scale, so a 16-bit file of the loudest moment still peaks below −1 dBFS.
    static constexpr float MASTER_CEILING_DB = -1.2f;

    // Throws FileNotFoundError when the wave file cannot be written, InvalidOperationError
    // when another AudioSystem exists or OpenAL cannot render to memory.
    AudioSystem(Scene& scene, Output output, const std::string& waveFile = "");
    ~AudioSystem() override; // finishes the wave file
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    static AudioSystem* Of(const Scene& scene);

    Output GetOutput() const { return output; }
    bool HasDevice() const;
    // Sample frames written to the wave file so far.
    int64_t WaveFrames() const { return mixedFrames; }

    void EndFrame(Scene& scene) override;

private:
    friend class AudioSource;
    AudioDevice& Device() { return *device; }
    void Register(AudioSource& source);
    void Unregister(AudioSource& source);

    Scene& scene;
    Output output;
    std::unique_ptr<AudioDevice> device;
    std::unique_ptr<WaveWriter> wave;
    std::vector<AudioSource*> sources; // in the order they woke up
    std::unique_ptr<Limiter> limiter;
    std::vector<float> mixBuffer;
    std::vector<int16_t> waveBuffer;
    double mixedSeconds = 0;
    int64_t mixedFrames = 0;
    float sentListenerVolume = -1;
};

// Registers the engine's audio: the AudioSource component and clips as a kind of asset.
void RegisterPlatformAudioComponents();
