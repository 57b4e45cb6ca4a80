/*
 * Joins a scene's sources to one device and drives them once a frame. A source registers on waking
 * and gets its voices; EndFrame then sends changed settings, feeds the streams, in wave mode
 * renders, limits and writes the samples that are due, and last moves the sources' own clocks on.
 * Sources are held by plain pointer, so each must unregister before it goes away.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Limiter.h"
#include "platform/audio/WaveWriter.h"
#include "platform/core/GameError.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include <algorithm>
#include <cmath>

namespace {
AudioSystem* current = nullptr;
// The longest frame the scene runs (a third of a second) fits in the mixing buffer up front.
constexpr int MAX_FRAME_SAMPLES = AudioSystem::SAMPLE_RATE / 3 + 1;
} // namespace

AudioSystem::AudioSystem(Scene& scene, Output output, const std::string& waveFile) : scene(scene), output(output) {
    if (current) throw InvalidOperationError("only one AudioSystem can play at a time");
    switch (output) {
    case Output::Speakers: device = AudioDevice::OpenSpeakers(); break;
    case Output::Silent: device = AudioDevice::OpenNull(); break;
    case Output::Wave:
        wave = std::make_unique<WaveWriter>(waveFile, CHANNELS, SAMPLE_RATE);
        device = AudioDevice::OpenLoopback(SAMPLE_RATE, CHANNELS);
        limiter = std::make_unique<Limiter>(CHANNELS, SAMPLE_RATE, MASTER_CEILING_DB);
        // Room for 14701 frames of two channels, 29402 values; EndFrame clamps its frame count to
        // the same limit, so the buffers never grow.
        mixBuffer.resize(static_cast<size_t>(MAX_FRAME_SAMPLES) * CHANNELS);
        waveBuffer.resize(mixBuffer.size());
        break;
    }
    // Claimed after the outputs have opened, because a constructor that throws runs no destructor
    // to give the claim back.
    current = this;
    scene.AddSystem(*this);
}

AudioSystem::~AudioSystem() {
    scene.RemoveSystem(*this);
    // Sources may outlive the system, so each drops its pointer and voice handles before the
    // device goes.
    for (AudioSource* s : sources)
        s->Detach();
    device.reset();
    if (wave) wave->Close();
    current = nullptr;
}

AudioSystem* AudioSystem::Of(const Scene& scene) {
    return scene.GetSystem<AudioSystem>();
}

bool AudioSystem::HasDevice() const {
    return device && device->IsOpen();
}

void AudioSystem::Register(AudioSource& source) {
    // Attaching twice would overwrite the voice handles and lose the first set.
    if (std::find(sources.begin(), sources.end(), &source) != sources.end()) return;
    sources.push_back(&source);
    source.Attach(*this);
}

void AudioSystem::Unregister(AudioSource& source) {
    auto it = std::find(sources.begin(), sources.end(), &source);
    if (it == sources.end()) return;
    // Deleted before Detach, which sets the handles to 0.
    for (const auto& v : source.voices)
        device->DeleteVoice(v.device);
    source.Detach();
    sources.erase(it);
}

void AudioSystem::EndFrame(Scene&) {
    const float seconds = scene.Clock().frameDeltaTime;
    for (AudioSource* s : sources)
        s->PushSettings();
    const float listener = AudioListener::GetVolume();
    // The stored value starts at −1, outside the listener's range, so the first frame always
    // sends.
    if (listener != sentListenerVolume) device->SetListenerGain(sentListenerVolume = listener);
    device->FeedStreams();

    if (wave) {
        // Whole samples for the game time so far, so rounding never drifts: 300 frames of
        // 1/60 s are exactly 5 s of sound.
        mixedSeconds += seconds;
        // At 1/144 s a frame is worth 306.25 samples: the first writes 306, and four together come
        // to 1225.
        const int64_t due = std::llround(mixedSeconds * SAMPLE_RATE);
        // When the cap cuts a long frame, mixedFrames grows only by what was rendered, so the
        // remainder is still due in later frames.
        const int frames = static_cast<int>(std::clamp<int64_t>(due - mixedFrames, 0, MAX_FRAME_SAMPLES));
        device->Render(mixBuffer.data(), frames);
        limiter->ProcessTo(mixBuffer.data(), waveBuffer.data(), frames);
        wave->Append(waveBuffer.data(), frames);
        mixedFrames += frames;
    }
    for (AudioSource* s : sources)
        s->AdvanceTime(seconds);
}

void RegisterPlatformAudioComponents() {
    AudioClip::RegisterKind();
    ComponentRegistry::Instance().Register<AudioSource>("AudioSource");
}
