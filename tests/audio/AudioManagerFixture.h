#pragma once
// A scene with tweens and sound, an AudioManager built from tables given in the test, and the
// trace's sfx and music events as they happen.
#include "app/GameWorld.h"
#include "audio/AudioManager.h"
#include "core/RootManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "support/TestGame.h"
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// Runs an action in its Update once game time reaches `at`, as game code would.
class Cue : public Behaviour {
public:
    double at = 0;
    std::function<void()> action;

protected:
    void Update() override {
        if (action && GetScene().Clock().time + 1e-6 >= at) {
            auto run = std::move(action);
            action = nullptr;
            run();
        }
    }
};

class AudioManagerFixture : public ::testing::Test {
protected:
    static constexpr float FRAME = 1.0f / 60.0f;

    struct Heard {
        std::string ev, name, op;
        double t;
        double pitch;
    };

    explicit AudioManagerFixture(AudioSystem::Output output = AudioSystem::Output::Silent, const std::string& wave = "")
        : world(WorldOptions(output, wave)) {
        scene.GetTrace().SetListener(&AudioManagerFixture::Listen, this);
        scene.Frame(FRAME); // the clock starts at 0
    }

    // Tweens and sound only, with no saved data bound.
    static GameWorld::Options WorldOptions(AudioSystem::Output output, const std::string& wave) {
        GameWorld::Options o = GameWorld::Options::SceneOnly(5);
        o.tweens = true;
        o.sound = output;
        o.waveFile = wave;
        return o;
    }

    static std::shared_ptr<AudioClip> Tone(const std::string& name, float hz, float seconds) {
        const int rate = 44100;
        std::vector<int16_t> s(static_cast<size_t>(seconds * rate));
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<int16_t>(std::lround(12000 * std::sin(2 * M_PI * hz * i / rate)));
        return std::make_shared<AudioClip>(name, std::move(s), 1, rate);
    }

    static AudioManager::SfxClipsClass Effect(const std::string& name, std::shared_ptr<AudioClip> clip) {
        AudioManager::SfxClipsClass e;
        e.clipName = name;
        e.audioClip = std::move(clip);
        return e;
    }
    static AudioManager::MainSoundsClass Track(const std::string& name, std::shared_ptr<AudioClip> clip, bool autoPlay,
                                               bool alwaysOn, bool mainMenuOnly) {
        AudioManager::MainSoundsClass e;
        e.clipName = name;
        e.soundClip = std::move(clip);
        e.clipVolume = 0.5f;
        e.autoPlay = autoPlay;
        e.alwaysOn = alwaysOn;
        e.mainMenuOnly = mainMenuOnly;
        return e;
    }

    // The tables are in place before the manager wakes, as a template would have them.
    AudioManager& MakeManager(std::vector<AudioManager::SfxClipsClass> sfx,
                              std::vector<AudioManager::MainSoundsClass> music = {}) {
        GameObject& o = scene.CreateObject("AudioManager");
        o.SetActive(false);
        AudioManager& m = o.AddComponent<AudioManager>();
        m.sfxClips = std::move(sfx);
        m.mainSounds = std::move(music);
        o.SetActive(true);
        return m;
    }

    void At(double time, std::function<void()> action) {
        Cue& cue = scene.CreateObject("Cue").AddComponent<Cue>();
        cue.at = time;
        cue.action = std::move(action);
    }

    // Runs whole frames for `seconds` of game time (tests keep to multiples of 1/60 s).
    void Advance(float seconds) {
        const int frames = static_cast<int>(std::lround(static_cast<double>(seconds) * 60.0));
        for (int i = 0; i < frames; ++i)
            scene.Frame(FRAME);
    }

    std::vector<Heard> heard;

    GameWorld world;
    Scene& scene = world.GetScene();

private:
    static void Listen(void* self, const Trace::Fields& line) {
        const std::string ev = line.value("ev", "");
        if (ev != "sfx" && ev != "music") return;
        static_cast<AudioManagerFixture*>(self)->heard.push_back(
            {ev, line.value("name", ""), line.value("op", ""), line.value("t", 0.0), line.value("pitch", 0.0)});
    }
};
