/*
 * Keeps a fixed set of voices per source: index 0 belongs to Play, the others to one-shots.
 * Starting a voice records its state and, when a system is attached, starts it on the device too.
 * PushSettings then sends just the values that differ from those last sent, and AdvanceTime moves
 * each playing voice on by the frame time scaled by its speed. A voice ends by this count or by
 * Stop, without asking the device.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSystem.h"
#include "platform/scene/FieldVisitor.h"
#include <algorithm>
#include <cmath>

void AudioSource::VisitFields(FieldVisitor& v) {
    v("clip", clip);
    v("volume", volume);
    v("pitch", pitch);
    v("loop", loop);
    v("playOnAwake", playOnAwake);
}

void AudioSource::Awake() {
    // Registering creates the device voices, so it has to come before Play starts one.
    if (AudioSystem* system = AudioSystem::Of(GetScene())) system->Register(*this);
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDestroy() {
    // The pointer is null once the system has detached this source, so either of the two may be
    // destroyed first.
    if (audio) audio->Unregister(*this);
}

void AudioSource::Attach(AudioSystem& system) {
    audio = &system;
    for (Voice& v : voices)
        v.device = system.Device().CreateVoice();
}

void AudioSource::Detach() {
    for (Voice& v : voices) {
        v.device = 0;
        // Gains are not negative, so −1 matches none and the next comparison sends the gain anew.
        v.sentGain = v.sentPitch = -1;
    }
    audio = nullptr;
}

float AudioSource::SpeedOf(const Voice& v) const {
    return AudioDevice::EffectivePitch(v.pitch > 0 ? v.pitch : pitch);
}

void AudioSource::StartVoice(Voice& v, const std::shared_ptr<AudioClip>& what, bool looping, float gainScale,
                             float ownPitch) {
    v.clip = what;
    v.pitch = ownPitch;
    v.position = 0;
    v.gainScale = gainScale;
    v.loop = looping;
    v.playing = true;
    // Noting these as sent keeps PushSettings from sending them again until something changes.
    v.sentGain = std::clamp(volume, 0.0f, 1.0f) * gainScale;
    v.sentPitch = SpeedOf(v);
    v.sentLoop = looping;
    if (audio) audio->Device().Play(v.device, *what, looping, v.sentGain, v.sentPitch);
}

void AudioSource::Play() {
    if (!clip) return; // a source without a clip plays nothing
    StartVoice(voices[0], clip, loop, 1, 0);
}

void AudioSource::Stop() {
    for (Voice& v : voices) {
        if (!v.playing) continue;
        v.playing = false;
        if (audio) audio->Device().Stop(v.device);
    }
}

bool AudioSource::IsPlaying() const {
    return std::any_of(voices.begin(), voices.end(), [](const Voice& v) { return v.playing; });
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) return;
    // A free voice, or else the one that has played longest.
    Voice* chosen = nullptr;
    // Starts at 1 so that a one-shot never takes Play's voice.
    for (size_t i = 1; i < voices.size(); ++i) {
        Voice& v = voices[i];
        if (!v.playing) {
            chosen = &v;
            break;
        }
        // Position counts clip seconds: a voice at speed 2 for 0.3 s stands at 0.6 and is replaced
        // before one at speed 1 for 0.5 s.
        if (!chosen || v.position > chosen->position) chosen = &v;
    }
    StartVoice(*chosen, oneShot, false, std::max(0.0f, volumeScale), AudioDevice::EffectivePitch(pitch));
}

float AudioSource::Time() const {
    return voices[0].playing ? static_cast<float>(voices[0].position) : 0.0f;
}

void AudioSource::PushSettings() {
    if (!audio) return;
    AudioDevice& device = audio->Device();
    const float level = std::clamp(volume, 0.0f, 1.0f);
    for (size_t i = 0; i < voices.size(); ++i) {
        Voice& v = voices[i];
        if (!v.playing) continue;
        // Only Play's voice follows the loop field; one-shots keep the false they started with.
        if (i == 0) v.loop = loop;
        const float gain = level * v.gainScale;
        if (gain != v.sentGain) device.SetGain(v.device, v.sentGain = gain);
        const float speed = SpeedOf(v);
        if (speed != v.sentPitch) device.SetPitch(v.device, v.sentPitch = speed);
        if (v.loop != v.sentLoop) device.SetLoop(v.device, v.sentLoop = v.loop);
    }
}

void AudioSource::AdvanceTime(float seconds) {
    for (Voice& v : voices) {
        if (!v.playing) continue;
        v.position += seconds * static_cast<double>(SpeedOf(v));
        const double length = v.clip->Length();
        if (v.position < length) continue;
        // A 2 s loop at 1.9 that moves on by 0.2 wraps to 0.1, keeping the overshoot. A clip of
        // length 0 ends here even when looping, since fmod by zero gives NaN.
        if (v.loop && length > 0)
            v.position = std::fmod(v.position, length);
        else
            v.playing = false; // played through; the device ends it by itself
    }
}
