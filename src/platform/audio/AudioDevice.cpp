#include "platform/audio/AudioDevice.h"

#include "platform/audio/AudioClip.h"
#include "platform/core/GameError.h"
#include <AL/al.h>
#include <AL/alc.h>
#ifndef __EMSCRIPTEN__
#include <AL/alext.h> // the browser's OpenAL has no extensions header and no loopback device
#endif
#include <algorithm>
#include <cstdlib>

namespace {
uint64_t lastSerial = 0;
// OpenAL accepts pitches above zero; far outside this no game sound makes sense.
constexpr float MIN_PITCH = 0.01f;
constexpr float MAX_PITCH = 10.0f;

ALCdevice* Dev(void* d) {
    return static_cast<ALCdevice*>(d);
}
} // namespace

std::unique_ptr<AudioDevice> AudioDevice::OpenSpeakers() {
    std::unique_ptr<AudioDevice> d(new AudioDevice());
    d->device = alcOpenDevice(nullptr);
#ifdef __EMSCRIPTEN__
    // The browser mixes through WebAudio, with no limiter to ask for.
    const ALCint* attributes = nullptr;
#else
    // The device's own limiter keeps a loud moment from clipping on the speakers.
    const ALCint attributes[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
#endif
    if (d->device && d->MakeContext(attributes)) d->kind = Kind::Speakers;
    return d;
}

std::unique_ptr<AudioDevice> AudioDevice::OpenNull() {
    // OpenAL Soft picks its backend when it first starts; the null one mixes into nothing.
    // An explicit choice in the environment (a test run, a player's config) is kept.
    setenv("ALSOFT_DRIVERS", "null", 0);
    std::unique_ptr<AudioDevice> d(new AudioDevice());
    d->device = alcOpenDevice(nullptr);
    if (d->device && d->MakeContext(nullptr)) d->kind = Kind::Null;
    return d;
}

std::unique_ptr<AudioDevice> AudioDevice::OpenLoopback(int sampleRate, int channels) {
#ifdef __EMSCRIPTEN__
    (void)sampleRate;
    (void)channels;
    throw InvalidOperationError("the browser's OpenAL cannot render into a wave file");
#else
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        throw InvalidOperationError("this OpenAL has no loopback rendering (ALC_SOFT_loopback)");
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    std::unique_ptr<AudioDevice> d(new AudioDevice());
    d->renderSamples = reinterpret_cast<void*>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !d->renderSamples) throw InvalidOperationError("OpenAL's loopback functions are missing");
    d->device = open(nullptr);
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, sampleRate,
                                 // The wave file has the audio system's own limiter instead.
                                 ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
    if (!d->device || !d->MakeContext(attributes))
        throw InvalidOperationError("OpenAL could not open a loopback device for the wave file");
    d->kind = Kind::Loopback;
    return d;
#endif
}

bool AudioDevice::MakeContext(const int* attributes) {
    context = alcCreateContext(Dev(device), attributes);
    if (!context || !alcMakeContextCurrent(static_cast<ALCcontext*>(context))) {
        if (context) alcDestroyContext(static_cast<ALCcontext*>(context));
        alcCloseDevice(Dev(device));
        context = device = nullptr;
        return false;
    }
    serial = ++lastSerial;
    // Game sounds are not placed in space: each plays straight to the listener.
    alDistanceModel(AL_NONE);
    return true;
}

AudioDevice::~AudioDevice() {
    if (!IsOpen()) return;
    for (uint32_t v : voices) {
        alSourceStop(v);
        alDeleteSources(1, &v);
    }
    if (!buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context));
    alcCloseDevice(Dev(device));
}

uint32_t AudioDevice::CreateVoice() {
    if (!IsOpen()) return 0;
    alGetError();
    ALuint v = 0;
    alGenSources(1, &v);
    if (alGetError() != AL_NO_ERROR) return 0; // out of device sources: this voice stays silent
    alSourcei(v, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(v, AL_POSITION, 0, 0, 0);
    voices.push_back(v);
    return v;
}

void AudioDevice::DeleteVoice(uint32_t voice) {
    if (!IsOpen() || voice == 0) return;
    alSourceStop(voice);
    alDeleteSources(1, &voice);
    voices.erase(std::remove(voices.begin(), voices.end(), voice), voices.end());
}

uint32_t AudioDevice::BufferOf(const AudioClip& clip) {
    if (clip.bufferDevice == serial) return clip.buffer;
    alGetError();
    ALuint b = 0;
    alGenBuffers(1, &b);
    const ALenum format = clip.Channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    alBufferData(b, format, clip.Samples().data(), static_cast<ALsizei>(clip.Samples().size() * sizeof(int16_t)),
                 clip.SampleRate());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &b);
        return 0;
    }
    buffers.push_back(b);
    clip.buffer = b;
    clip.bufferDevice = serial;
    return b;
}

void AudioDevice::Play(uint32_t voice, const AudioClip& clip, bool loop, float gain, float pitch) {
    if (!IsOpen() || voice == 0 || clip.Frames() == 0) return;
    const uint32_t buffer = BufferOf(clip);
    if (buffer == 0) return;
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(voice, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    SetGain(voice, gain);
    SetPitch(voice, pitch);
    alSourcePlay(voice);
}

void AudioDevice::Stop(uint32_t voice) {
    if (IsOpen() && voice != 0) alSourceStop(voice);
}

void AudioDevice::SetGain(uint32_t voice, float gain) {
    if (IsOpen() && voice != 0) alSourcef(voice, AL_GAIN, std::max(0.0f, gain));
}

void AudioDevice::SetPitch(uint32_t voice, float pitch) {
    if (IsOpen() && voice != 0) alSourcef(voice, AL_PITCH, EffectivePitch(pitch));
}

float AudioDevice::EffectivePitch(float pitch) {
    return std::clamp(pitch, MIN_PITCH, MAX_PITCH);
}

void AudioDevice::SetLoop(uint32_t voice, bool loop) {
    if (IsOpen() && voice != 0) alSourcei(voice, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioDevice::SetListenerGain(float gain) {
    if (IsOpen()) alListenerf(AL_GAIN, std::max(0.0f, gain));
}

void AudioDevice::Render(float* out, int frames) {
    if (kind != Kind::Loopback || frames <= 0) return;
#ifndef __EMSCRIPTEN__
    reinterpret_cast<LPALCRENDERSAMPLESSOFT>(renderSamples)(Dev(device), out, frames);
#else
    (void)out;
#endif
}
