/*
 * Turns a name into sound. Wake-up gives the listed entries their AudioSource and fills two maps
 * from clipName to entry; a later request looks its name up there, kills the tweens on that
 * source, then plays or fades it. Plain effects share one source, while tracks and effects with
 * pitch control have their own. The maps hold pointers into `sfxClips` and `mainSounds`, so those
 * vectors must not grow or shrink after Awake. OnMainMenu, OnLevelStart and OnLevelEnd pick tracks
 * by their flags and go through PlayMusic and StopMusic.
 */
#include "audio/AudioManager.h"

#include "core/RootManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameError.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenEngine.h"
#include "platform/tween/Tweens.h"
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace {
// Pitches in the trace keep four decimals: enough to tell 0.8 from a random 0.8123.
double TracePitch(float pitch) {
    return std::round(static_cast<double>(pitch) * 1e4) / 1e4;
}
} // namespace

// The strings are the field names the visitor sees, so renaming one breaks data that uses it.
// mySource, lastPlayTime and riseSteps stay out because they are filled in at run time.
void AudioManager::SfxClipsClass::VisitFields(FieldVisitor& v) {
    v("clipName", clipName);
    v("audioClip", audioClip);
    v("clipVolume", clipVolume);
    v("randomizePitch", randomizePitch);
    v("usingPitch", usingPitch);
    v("randomizeRange", randomizeRange);
    v("shouldNotSpam", shouldNotSpam);
    v("pitchRiseStep", pitchRiseStep);
    v("pitchRiseWindow", pitchRiseWindow);
    v("pitchRiseMax", pitchRiseMax);
}

// The window is measured from the previous play, not from the start of the run, so a steady rhythm
// keeps climbing. With a step of 1, a window of 0.5 and plays at 0, 0.3 and 0.6 seconds, riseSteps
// goes 0, 1, 2 and the third play gets pitch * 2^(2/12), about 1.12 times the asked pitch. Twelve
// semitones double it.
float AudioManager::SfxClipsClass::RisingPitch(float pitch, double now) {
    if (pitchRiseStep <= 0) return pitch;
    const bool inRun = now - lastPlayTime <= pitchRiseWindow;
    lastPlayTime = now;
    riseSteps = inRun ? riseSteps + 1 : 0;
    // riseSteps keeps counting past the cap; the cap holds the semitones, not the count.
    const float semitones = std::min(static_cast<float>(riseSteps) * pitchRiseStep, pitchRiseMax);
    return pitch * std::exp2(semitones / 12.0f);
}

void AudioManager::MainSoundsClass::VisitFields(FieldVisitor& v) {
    v("clipName", clipName);
    v("soundClip", soundClip);
    v("clipVolume", clipVolume);
    v("autoPlay", autoPlay);
    v("loop", loop);
    v("alwaysOn", alwaysOn);
    v("mainMenuOnly", mainMenuOnly);
}

void AudioManager::VisitFields(FieldVisitor& v) {
    v("sfxClips", sfxClips);
    v("mainSounds", mainSounds);
}

void AudioManager::Validate() const {
    auto check = [](const std::string& name, float volume) {
        if (name.empty()) throw InvalidDataError("an audio entry has no clipName");
        // Written as a negated range test so that NaN, which fails both comparisons, is refused
        // too.
        if (!(volume >= 0 && volume <= 1))
            throw InvalidDataError("audio entry \"" + name + "\": clipVolume " + std::to_string(volume) +
                                   " is outside 0 … 1");
    };
    for (const SfxClipsClass& e : sfxClips) {
        check(e.clipName, e.clipVolume);
        // Staying below 1 keeps the lowest random pitch, 1 - randomizeRange, above zero.
        if (!(e.randomizeRange >= 0 && e.randomizeRange < 1))
            throw InvalidDataError("audio entry \"" + e.clipName + "\": randomizeRange must lie in 0 … 1");
        if (e.pitchRiseStep < 0 || e.pitchRiseWindow < 0 || e.pitchRiseMax < 0)
            throw InvalidDataError("audio entry \"" + e.clipName + "\": the pitch rise must not be negative");
        if (e.pitchRiseStep > 0 && !e.usingPitch)
            throw InvalidDataError("audio entry \"" + e.clipName +
                                   "\": a rising pitch needs usingPitch, so that it rises on a source of its own");
    }
    for (const MainSoundsClass& e : mainSounds)
        check(e.clipName, e.clipVolume);
}

// --- wake-up --------------------------------------------------------------------------------

void AudioManager::Awake() {
    RootManager::audioManager = this;
    // Tracks with autoPlay start right here, at their full clipVolume and without a fade.
    SetupSources();
}

void AudioManager::Start() {
    LoadManagers();
}

AudioSource& AudioManager::AddSource() {
    AudioSource& source = GetGameObject().AddComponent<AudioSource>();
    source.playOnAwake = false;
    return source;
}

void AudioManager::SetupSources() {
    // 1. The shared source of the plain effects.
    _mainSfxSource = AddSource();

    // 2. Effects with pitch control get a source of their own, so their pitch touches no other.
    for (SfxClipsClass& e : sfxClips) {
        SfxSources[e.clipName] = &e;
        if (e.randomizePitch || e.usingPitch) {
            AudioSource& own = AddSource();
            own.clip = e.audioClip;
            own.volume = e.clipVolume;
            e.mySource = own;
        } else {
            e.mySource = _mainSfxSource;
        }
    }

    // 3. Every track has its own source.
    for (MainSoundsClass& e : mainSounds) {
        MusicSources[e.clipName] = &e;
        AudioSource& own = AddSource();
        own.playOnAwake = e.autoPlay;
        own.loop = e.loop;
        own.clip = e.soundClip;
        own.volume = e.clipVolume;
        e.mySource = own;
        if (e.autoPlay) {
            own.Play();
            TraceMusic(e.clipName, "play");
        }
    }
}

// --- effects --------------------------------------------------------------------------------

void AudioManager::PlaySfx(const std::string& clipName, float pitch, bool fadeIn, float fadeInDuration) {
    auto found = SfxSources.find(clipName);
    if (found == SfxSources.end()) return;
    SfxClipsClass& e = *found->second;
    AudioSource& source = *e.mySource;

    // A fade left over from StopSfx would go on turning this play down and then stop the source.
    Tweens::Kill(source);
    source.clip = e.audioClip;
    source.volume = e.clipVolume;
    if (fadeIn) {
        source.volume = 0;
        FadeVolume(source, e.clipVolume, fadeInDuration, false);
    }
    // randomizePitch wins over usingPitch: a range of 0.15 draws between 0.85 and 1.15 and the
    // caller's pitch is ignored. An effect with neither flag leaves the pitch alone, because its
    // source is shared.
    if (e.randomizePitch)
        source.pitch = GetScene().GetRandom().Range(1 - e.randomizeRange, 1 + e.randomizeRange);
    else if (e.usingPitch)
        source.pitch = e.RisingPitch(pitch, GetScene().Clock().time);
    // Traced after the pitch is chosen, so the event carries the pitch this play really uses.
    TraceSfx(clipName, source, "play");

    if (e.shouldNotSpam)
        source.Play();
    else
        source.PlayOneShot(e.audioClip);
}

void AudioManager::StopSfx(const std::string& clipName) {
    auto found = SfxSources.find(clipName);
    if (found == SfxSources.end()) return;
    AudioSource& source = *found->second->mySource;
    Tweens::Kill(source);
    // The stop event is written as the fade begins, so in the trace it comes before the moment the
    // source actually stops.
    FadeVolume(source, 0, SFX_STOP_FADE_OUT, true);
    TraceSfx(clipName, source, "stop");
}

// --- music ----------------------------------------------------------------------------------

void AudioManager::PlayMusic(const std::string& musicName, float fadeInDuration) {
    auto found = MusicSources.find(musicName);
    if (found == MusicSources.end()) return;
    MainSoundsClass& e = *found->second;
    AudioSource& source = *e.mySource;
    Tweens::Kill(source);
    // Set to zero before Play, or the track could be heard at its old volume until the fade takes
    // its first step.
    source.volume = 0;
    source.Play();
    FadeVolume(source, e.clipVolume, fadeInDuration, false);
    TraceMusic(musicName, "play");
}

void AudioManager::StopMusic(const std::string& musicName, float fadeOutDuration) {
    auto found = MusicSources.find(musicName);
    if (found == MusicSources.end()) return;
    AudioSource& source = *found->second->mySource;
    Tweens::Kill(source);
    FadeVolume(source, 0, fadeOutDuration, true);
    TraceMusic(musicName, "stop");
}

void AudioManager::OnMainMenu() {
    // A main-menu track restarts from its beginning on every return to the menu.
    for (const MainSoundsClass& e : mainSounds) {
        // mainMenuOnly is tested first, so a menu track restarts even if alwaysOn is set too;
        // other alwaysOn tracks are left as they are.
        if (e.mainMenuOnly)
            PlayMusic(e.clipName, MAIN_MENU_FADE);
        else if (!e.alwaysOn)
            StopMusic(e.clipName, MAIN_MENU_FADE);
    }
}

void AudioManager::OnLevelStart() {
    // Menu tracks are stopped here whatever their alwaysOn flag says.
    for (const MainSoundsClass& e : mainSounds)
        if (e.mainMenuOnly) StopMusic(e.clipName, MAIN_MENU_FADE);
    PlayMusic(LEVEL_MUSIC, LEVEL_MUSIC_FADE_IN);
}

void AudioManager::OnLevelEnd() {
    // Tracks that are not playing are skipped, so they get neither a fade nor a stop event in the
    // trace.
    for (const MainSoundsClass& e : mainSounds)
        if (!e.alwaysOn && e.mySource && e.mySource->IsPlaying()) StopMusic(e.clipName, LEVEL_END_FADE_OUT);
}

// --- helpers --------------------------------------------------------------------------------

void AudioManager::FadeVolume(AudioSource& source, float to, float duration, bool stopAtEnd) {
    // Callers kill the source's earlier tweens first, since two fades would fight over one volume.
    // SetTarget(source) below is what lets Tweens::Kill find this fade later.
    AudioSource* s = &source;
    if (!TweenEngine::Of(GetScene())) {
        // A scene put together without tweens still ends up where the fade would.
        s->volume = to;
        if (stopAtEnd) s->Stop();
        return;
    }
    // The fade belongs to the source it turns down, whoever asked for it.
    Tween fade = Tweens::To([s] { return s->volume; }, [s](float v) { s->volume = v; }, to, duration)
                     .SetTarget(source)
                     .SetEase(Ease::Linear);
    if (stopAtEnd) fade.OnComplete([s] { s->Stop(); });
}

void AudioManager::TraceSfx(const std::string& name, const AudioSource& source, const char* op) {
    // The fields cost a few allocations: none when nobody reads them.
    if (!GetScene().GetTrace().Enabled()) return;
    GetScene().GetTrace().Event("sfx", {{"name", name}, {"pitch", TracePitch(source.pitch)}, {"op", op}});
}

void AudioManager::TraceMusic(const std::string& name, const char* op) {
    GetScene().GetTrace().Event("music", {{"name", name}, {"op", op}});
}
