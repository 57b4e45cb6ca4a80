#pragma once
// Plays the game's named sound effects and music tracks. The designers list both, with their
// clips and settings, on the manager (assets/Audio/AudioManager.json); the game asks for them
// by name only. Music follows three moments: the main menu, the start and the end of a level.
// Names that are not listed are ignored. Every play and stop is written to the trace.
#include "core/MorvikBehaviour.h"
#include <map>
#include <memory>
#include <string>
#include <vector>

class AudioClip;
class AudioSource;

class AudioManager : public MorvikBehaviour {
public:
    // One named sound effect.
    struct SfxClipsClass {
        std::string clipName = "SFX Name";
        std::shared_ptr<AudioClip> audioClip;
        float clipVolume = 1;
        bool randomizePitch = false; // a random pitch around 1, whatever the caller asks
        bool usingPitch = false;     // exactly the pitch the caller asks
        float randomizeRange = 0.15f;
        Ref<AudioSource> mySource;  // set up on wake-up
        bool shouldNotSpam = false; // a new play cuts the one before instead of overlapping it
        // A quick run of plays climbs: each play within pitchRiseWindow seconds of the one
        // before is pitchRiseStep semitones above it, up to pitchRiseMax; a pause starts the run
        // again at the caller's pitch. Only for an effect with usingPitch (its own source).
        float pitchRiseStep = 0;
        float pitchRiseWindow = 0;
        float pitchRiseMax = 12;
        // Run-time state of the climb.
        double lastPlayTime = -1e9;
        int riseSteps = 0;

        void VisitFields(FieldVisitor& v);
        // The pitch of a play at `now` asked for at `pitch`, moving the climb on.
        float RisingPitch(float pitch, double now);
    };

    // One named music track.
    struct MainSoundsClass {
        std::string clipName = "Music Name";
        std::shared_ptr<AudioClip> soundClip;
        float clipVolume = 1;
        Ref<AudioSource> mySource; // set up on wake-up
        bool autoPlay = true;
        bool loop = true;
        bool alwaysOn = true; // never stopped by the main-menu and level-end rules
        bool mainMenuOnly = false;

        void VisitFields(FieldVisitor& v);
    };

    // Designer data.
    std::vector<SfxClipsClass> sfxClips;
    std::vector<MainSoundsClass> mainSounds;

    // Run-time state: the entries by name (a later entry of the same name wins) and the one
    // source shared by the effects without pitch control.
    std::map<std::string, SfxClipsClass*> SfxSources;
    std::map<std::string, MainSoundsClass*> MusicSources;
    Ref<AudioSource> _mainSfxSource;

    void PlaySfx(const std::string& clipName, float pitch = 1, bool fadeIn = false, float fadeInDuration = 0.5f);
    // Fades the effect's source out and stops it; on the shared source that silences every
    // plain effect still playing.
    void StopSfx(const std::string& clipName);
    // Starts a track from its beginning, fading in from silence.
    void PlayMusic(const std::string& musicName, float fadeInDuration);
    void StopMusic(const std::string& musicName, float fadeOutDuration);

    // The three moments of the music.
    void OnMainMenu();
    void OnLevelStart();
    void OnLevelEnd();

    void VisitFields(FieldVisitor& v) override;
    void Validate() const override;

protected:
    void Awake() override;
    void Start() override;

private:
    static constexpr const char* LEVEL_MUSIC = "MainGame";
    static constexpr float MAIN_MENU_FADE = 0.65f;
    static constexpr float LEVEL_MUSIC_FADE_IN = 0.25f;
    static constexpr float LEVEL_END_FADE_OUT = 2.0f;
    static constexpr float SFX_STOP_FADE_OUT = 0.25f;

    void SetupSources();
    AudioSource& AddSource();
    // Tweens the source's volume; with `stopAtEnd` the source stops when it gets there.
    void FadeVolume(AudioSource& source, float to, float duration, bool stopAtEnd);
    void TraceSfx(const std::string& name, const AudioSource& source, const char* op);
    void TraceMusic(const std::string& name, const char* op);
};
