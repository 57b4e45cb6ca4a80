#pragma once
// Plays clips on an object: one clip at a time with Play (restarting it), and any number of
// overlapping one-shots with PlayOneShot, all at the source's volume. Volume, pitch and loop
// may change while sounds play; the change is heard from that frame on, except that a one-shot
// keeps the pitch the source had when it started (a chime rung higher does not bend the tail of
// the one before).
//
// The source keeps its own account of playback in game time (IsPlaying turns false once a
// clip has played through at its pitch), so a run gives the same answers with any device,
// or with none. Without an AudioSystem in the scene a source is silent and its time stands still.
#include "platform/scene/Behaviour.h"
#include <array>
#include <cstdint>
#include <memory>

class AudioClip;
class AudioSystem;

class AudioSource : public Behaviour {
public:
    // Designer data.
    std::shared_ptr<AudioClip> clip;
    float volume = 1;  // 0 … 1
    float pitch = 1;   // playback speed; 2 is an octave up
    bool loop = false; // for Play; one-shots never loop
    bool playOnAwake = true;

    // Overlapping one-shots beyond this take the place of the oldest one.
    static constexpr int ONE_SHOT_VOICES = 8;

    // Plays `clip` from its start, cutting what Play started before (one-shots go on).
    void Play();
    // Stops everything this source plays, one-shots included.
    void Stop();
    bool IsPlaying() const;
    // Plays a clip once over whatever else plays, at volume × volumeScale and at the pitch the
    // source has now, which it keeps to its end.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1);
    // Seconds into the clip that Play started.
    float Time() const;

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    struct Voice {
        uint32_t device = 0; // the device's voice, 0 when there is none
        std::shared_ptr<AudioClip> clip;
        double position = 0; // seconds into the clip
        float gainScale = 1;
        float pitch = 0; // a one-shot's own pitch; 0 follows the source (Play's voice)
        bool playing = false;
        bool loop = false;
        float sentGain = -1, sentPitch = -1;
        bool sentLoop = false;
    };

    void Attach(AudioSystem& audio);
    void Detach();
    void StartVoice(Voice& voice, const std::shared_ptr<AudioClip>& what, bool looping, float gainScale,
                    float ownPitch);
    // The speed a voice plays at: its own pitch, or the source's.
    float SpeedOf(const Voice& voice) const;
    // Each frame, by the audio system: hand changed settings to the device before it mixes ...
    void PushSettings();
    // ... and move the account of playback on by the frame's time after it has.
    void AdvanceTime(float seconds);

    AudioSystem* audio = nullptr;
    std::array<Voice, 1 + ONE_SHOT_VOICES> voices; // [0] is Play's
};
