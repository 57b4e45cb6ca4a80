#include "platform/audio/AudioDevice.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/VorbisStream.h"
#include "platform/core/GameError.h"
#include <AL/al.h>
#include <AL/alc.h>
#ifndef __EMSCRIPTEN__
#include <AL/alext.h> // the browser's OpenAL has no extensions header and no loopback device
#endif
#include <algorithm>
#include <array>
#include <cstdlib>

namespace {
uint64_t lastSerial = 0;
// OpenAL accepts pitches above zero; far outside this no game sound makes sense.
constexpr float MIN_PITCH = 0.01f;
constexpr float MAX_PITCH = 10.0f;

ALCdevice* Dev(void* d) {
    return static_cast<ALCdevice*>(d);
}

#ifndef __EMSCRIPTEN__
// No voice feeds an effect (no reverb, no echo): without the sends every voice OpenAL sets up
// beforehand is smaller, about 0.7 MiB less in all. The mix is the same.
#define NO_SENDS ALC_MAX_AUXILIARY_SENDS, 0
#endif

ALenum FormatOf(int channels) {
    return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
}
} // namespace

struct AudioDevice::Stream {
    uint32_t voice = 0;
    std::array<ALuint, STREAM_BUFFERS> buffers{};
    std::unique_ptr<VorbisStream> decoder;
    bool loop = false;
    bool active = false; // started and neither stopped nor played out
    bool ended = false;  // the decoder gave its last sample (a clip that does not loop)
};

std::unique_ptr<AudioDevice> AudioDevice::OpenSpeakers() {
    std::unique_ptr<AudioDevice> d(new AudioDevice());
    d->device = alcOpenDevice(nullptr);
#ifdef __EMSCRIPTEN__
    // The browser mixes through WebAudio, with no limiter to ask for.
    const ALCint* attributes = nullptr;
#else
    // The device's own limiter keeps a loud moment from clipping on the speakers.
    const ALCint attributes[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, NO_SENDS, 0};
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
#ifdef __EMSCRIPTEN__
    const ALCint* attributes = nullptr;
#else
    const ALCint attributes[] = {NO_SENDS, 0};
#endif
    if (d->device && d->MakeContext(attributes)) d->kind = Kind::Null;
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
                                 ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, NO_SENDS, 0};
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
    for (const auto& s : streams)
        alDeleteBuffers(STREAM_BUFFERS, s->buffers.data());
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
    EndStream(voice);
    alSourceStop(voice);
    alDeleteSources(1, &voice);
    voices.erase(std::remove(voices.begin(), voices.end(), voice), voices.end());
}

uint32_t AudioDevice::BufferOf(const AudioClip& clip) {
    if (clip.bufferDevice == serial) return clip.buffer;
    alGetError();
    ALuint b = 0;
    alGenBuffers(1, &b);
    alBufferData(b, FormatOf(clip.Channels()), clip.Samples().data(),
                 static_cast<ALsizei>(clip.Samples().size() * sizeof(int16_t)), clip.SampleRate());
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
    SetGain(voice, gain);
    SetPitch(voice, pitch);
    if (clip.Streamed()) {
        StartStream(voice, clip, loop);
        return;
    }
    const uint32_t buffer = BufferOf(clip);
    if (buffer == 0) return;
    alSourceStop(voice);
    if (Stream* s = StreamOf(voice)) s->active = false;
    alSourcei(voice, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(voice, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(voice);
}

void AudioDevice::Stop(uint32_t voice) {
    if (!IsOpen() || voice == 0) return;
    alSourceStop(voice);
    if (Stream* s = StreamOf(voice)) s->active = false;
}

AudioDevice::Stream* AudioDevice::StreamOf(uint32_t voice) {
    for (const auto& s : streams)
        if (s->voice == voice) return s.get();
    return nullptr;
}

void AudioDevice::StartStream(uint32_t voice, const AudioClip& clip, bool loop) {
    Stream* s = StreamOf(voice);
    if (!s) {
        alGetError();
        auto made = std::make_unique<Stream>();
        alGenBuffers(STREAM_BUFFERS, made->buffers.data());
        if (alGetError() != AL_NO_ERROR) return; // out of device memory: this voice stays silent
        made->voice = voice;
        s = made.get();
        streams.push_back(std::move(made));
    }
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, 0);         // lets go of whatever was queued
    alSourcei(voice, AL_LOOPING, AL_FALSE); // the stream loops itself, from its decoder
    // Each voice decodes on its own: two voices of one track stand at different places.
    s->decoder = std::make_unique<VorbisStream>(clip.Encoded());
    s->loop = loop;
    s->ended = false;
    s->active = true;
    ALsizei queued = 0;
    while (queued < STREAM_BUFFERS && Fill(*s, s->buffers[queued]))
        ++queued;
    alSourceQueueBuffers(voice, queued, s->buffers.data());
    alSourcePlay(voice);
}

bool AudioDevice::Fill(Stream& s, uint32_t buffer) {
    if (s.ended) return false;
    const int channels = s.decoder->Channels();
    streamChunk.resize(static_cast<size_t>(STREAM_BUFFER_FRAMES) * channels);
    int filled = 0;
    bool rewound = false;
    while (filled < STREAM_BUFFER_FRAMES) {
        const int got =
            s.decoder->Read(streamChunk.data() + static_cast<size_t>(filled) * channels, STREAM_BUFFER_FRAMES - filled);
        filled += got;
        if (filled == STREAM_BUFFER_FRAMES) break;
        // At the end: a looping clip goes on from its start in the same buffer, without a gap
        // (unless its start holds nothing at all).
        if (!s.loop || (rewound && got == 0)) {
            s.ended = true;
            break;
        }
        s.decoder->Rewind();
        rewound = true;
    }
    if (filled == 0) return false;
    alBufferData(buffer, FormatOf(channels), streamChunk.data(),
                 static_cast<ALsizei>(static_cast<size_t>(filled) * channels * sizeof(int16_t)),
                 s.decoder->SampleRate());
    return true;
}

void AudioDevice::FeedStreams() {
    if (!IsOpen()) return;
    for (const auto& owned : streams) {
        Stream& s = *owned;
        if (!s.active) continue;
        ALint processed = 0;
        alGetSourcei(s.voice, AL_BUFFERS_PROCESSED, &processed);
        for (; processed > 0; --processed) {
            ALuint b = 0;
            alSourceUnqueueBuffers(s.voice, 1, &b);
            if (Fill(s, b)) alSourceQueueBuffers(s.voice, 1, &b);
        }
        ALint queued = 0, state = 0;
        alGetSourcei(s.voice, AL_BUFFERS_QUEUED, &queued);
        alGetSourcei(s.voice, AL_SOURCE_STATE, &state);
        if (queued == 0)
            s.active = false; // played out
        else if (state == AL_STOPPED)
            alSourcePlay(s.voice); // a frame so long that the queue ran dry: go on where it stopped
    }
}

void AudioDevice::EndStream(uint32_t voice) {
    Stream* s = StreamOf(voice);
    if (!s) return;
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, 0);
    alDeleteBuffers(STREAM_BUFFERS, s->buffers.data());
    std::erase_if(streams, [s](const auto& held) { return held.get() == s; });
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
    if (!IsOpen() || voice == 0) return;
    if (Stream* s = StreamOf(voice); s && s->active) {
        // A streamed clip loops from its decoder; one at its end goes on when looping again.
        s->loop = loop;
        if (loop) s->ended = false;
        return;
    }
    alSourcei(voice, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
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
