// What the audio system mixes into its wave file, frame by frame with game time.
#include "WaveProbe.h"
#include "app/GameWorld.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameError.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace wave_probe;

constexpr float FRAME = 1.0f / 60.0f;
constexpr float SILENCE = 0.002f; // the mixer's dither stays below this

class AudioMixTest : public ::testing::Test {
protected:
    // The scene and a sound system mixing into `wave` (the listener at full volume).
    static GameWorld::Options WorldOptions(const TempWave& wave) {
        GameWorld::Options o = GameWorld::Options::SceneOnly(1);
        o.sound = AudioSystem::Output::Wave;
        o.waveFile = wave.path.string();
        return o;
    }

    TempWave file{"mix-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
    GameWorld world{WorldOptions(file)};
    Scene& scene = world.GetScene();
    AudioSystem* audio = world.Sound();
    AudioSource& source = scene.CreateObject("Speaker").AddComponent<AudioSource>();
    std::shared_ptr<AudioClip> beep = Tone("Beep", 1000, 0.5f);

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            scene.Frame(FRAME);
    }
    // Ends the mix and reads the file back.
    WaveFile::Data Finish() {
        world.EndSound();
        audio = nullptr;
        return WaveFile::Read(file.path);
    }
};

TEST_F(AudioMixTest, TheFileHoldsExactlyTheGameTimeThatRan) {
    Frames(300);
    EXPECT_EQ(audio->WaveFrames(), 220500);
    const WaveFile::Data w = Finish();
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.sampleRate, 44100);
    EXPECT_EQ(w.samples.size(), 220500u * 2);
}

TEST_F(AudioMixTest, ASoundIsHeardFromTheFrameItPlaysForItsLengthAndSilenceElsewhere) {
    source.clip = beep;
    Frames(30);
    source.Play(); // at 0.5 s of game time
    EXPECT_TRUE(source.IsPlaying());
    Frames(29);
    EXPECT_TRUE(source.IsPlaying());
    Frames(1);
    EXPECT_FALSE(source.IsPlaying()); // played through after 0.5 s of game time
    Frames(30);
    const WaveFile::Data w = Finish();
    EXPECT_LT(Rms(w, 0.0, 0.49), SILENCE);
    EXPECT_GT(Rms(w, 0.51, 0.99), 0.15f);
    EXPECT_LT(Rms(w, 1.02, 1.5), SILENCE);
    EXPECT_NEAR(Frequency(w, 0.55, 0.95), 1000, 10);
}

TEST_F(AudioMixTest, OneShotsOverlapWhilePlayRestarts) {
    Frames(1);
    source.PlayOneShot(beep);
    source.PlayOneShot(beep); // two at once: twice the level
    Frames(40);
    source.clip = beep;
    source.Play();
    source.Play(); // the second cuts the first: one level
    Frames(40);
    const WaveFile::Data w = Finish();
    const float together = Rms(w, 0.05, 0.45);
    const float restarted = Rms(w, 0.72, 1.12);
    EXPECT_GT(together, 0.15f);
    EXPECT_NEAR(together / restarted, 2.0f, 0.1f);
}

TEST_F(AudioMixTest, PitchVolumeAndTheListenerAreHeardAsTheyChange) {
    source.clip = Tone("Hum", 500, 3);
    source.loop = true;
    source.pitch = 1.5f;
    source.Play();
    Frames(30);
    source.volume = 0.5f;
    Frames(30);
    AudioListener::SetVolume(0);
    Frames(30);
    source.Stop();
    AudioListener::SetVolume(1);
    Frames(30);
    const WaveFile::Data w = Finish();
    EXPECT_NEAR(Frequency(w, 0.05, 0.45), 750, 10);
    EXPECT_NEAR(Rms(w, 0.55, 0.95) / Rms(w, 0.05, 0.45), 0.5f, 0.05f);
    EXPECT_LT(Rms(w, 1.05, 1.45), SILENCE);
    EXPECT_LT(Rms(w, 1.55, 1.95), SILENCE);
}

TEST_F(AudioMixTest, AOneShotKeepsThePitchItStartedAt) {
    // A rising run of chimes on one source: each rings at the pitch it started at to its end.
    auto chime = Tone("Chime", 400, 2);
    source.PlayOneShot(chime); // at pitch 1: 400 Hz
    Frames(30);
    source.pitch = 2; // heard by the next one-shot, not by the one ringing
    Frames(30);
    source.Stop();
    source.PlayOneShot(chime);
    Frames(30);
    const WaveFile::Data w = Finish();
    EXPECT_NEAR(Frequency(w, 0.05, 0.45), 400, 10);
    EXPECT_NEAR(Frequency(w, 0.55, 0.95), 400, 10);
    EXPECT_NEAR(Frequency(w, 1.05, 1.45), 800, 15);
}

TEST_F(AudioMixTest, ALoopingSourcePlaysUntilStopped) {
    source.clip = beep;
    source.loop = true;
    source.Play();
    Frames(120);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_LT(source.Time(), beep->Length());
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    const WaveFile::Data w = Finish();
    EXPECT_GT(Rms(w, 1.5, 1.95), 0.15f);
}

TEST_F(AudioMixTest, APileOfLoudSoundsNeverClipsTheFile) {
    // Every voice of three sources at once, near full scale each: the master limiter holds it.
    auto loud = Tone("Loud", 700, 0.4f, 0.95f);
    AudioSource& second = scene.CreateObject("Second").AddComponent<AudioSource>();
    AudioSource& third = scene.CreateObject("Third").AddComponent<AudioSource>();
    Frames(2);
    for (AudioSource* s : {&source, &second, &third})
        for (int i = 0; i <= AudioSource::ONE_SHOT_VOICES; ++i)
            s->PlayOneShot(loud);
    Frames(40);
    const WaveFile::Data w = Finish();
    int peak = 0;
    for (int16_t v : w.samples)
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_LE(20 * std::log10(peak / 32768.0), -1.0);
    EXPECT_GT(Rms(w, 0.1, 0.4), 0.5f); // still loud, not ducked to nothing
}

TEST_F(AudioMixTest, SoundsStartAtTheirGameTimeAfterAMinute) {
    // A click every 6 s of game time: each is heard within 5 ms of the time it was played.
    auto click = Tone("Click", 2000, 0.02f, 0.8f);
    std::vector<double> played;
    for (int second = 0; second < 61; ++second) {
        if (second % 6 == 3) {
            // Between frames: the sound belongs to the game time mixed so far.
            played.push_back(static_cast<double>(audio->WaveFrames()) / AudioSystem::SAMPLE_RATE);
            source.PlayOneShot(click);
        }
        Frames(60);
    }
    const WaveFile::Data w = Finish();
    for (double t : played) {
        const int64_t from = static_cast<int64_t>((t - 0.05) * w.sampleRate);
        int64_t onset = from;
        const int64_t end = from + w.sampleRate / 10;
        while (onset < end && std::abs(w.samples[static_cast<size_t>(onset * w.channels)]) < 3000)
            ++onset;
        EXPECT_NEAR(static_cast<double>(onset) / w.sampleRate, t, 0.005) << "played at " << t;
    }
}

TEST_F(AudioMixTest, OnlyOneSystemPlaysAtATime) {
    Scene other(2);
    EXPECT_THROW(AudioSystem(other, AudioSystem::Output::Silent), InvalidOperationError);
}

TEST(AudioSourceTest, WithoutASystemASourceIsSilentAndGoesOn) {
    GameWorld world{GameWorld::Options::SceneOnly(1)};
    Scene& scene = world.GetScene();
    AudioSource& source = scene.CreateObject("Speaker").AddComponent<AudioSource>();
    source.clip = Tone("Beep", 440, 0.1f);
    source.Play();
    source.PlayOneShot(nullptr);
    scene.Frame(FRAME);
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
}

TEST(AudioSourceTest, ASilentSystemKeepsTheSameAccountOfPlayback) {
    GameWorld::Options silent = GameWorld::Options::SceneOnly(1);
    silent.sound = AudioSystem::Output::Silent;
    GameWorld world{silent};
    Scene& scene = world.GetScene();
    AudioSource& source = scene.CreateObject("Speaker").AddComponent<AudioSource>();
    source.PlayOneShot(Tone("Beep", 440, 0.25f));
    for (int i = 0; i < 14; ++i)
        scene.Frame(FRAME);
    EXPECT_TRUE(source.IsPlaying());
    scene.Frame(FRAME);
    EXPECT_FALSE(source.IsPlaying());
}

TEST(AudioClipTest, LoadsTheGameSoundsByResourcePath) {
    AudioClip::RegisterKind();
    auto button = Resources::Instance().Load<AudioClip>("Audio/Sfx/Button");
    EXPECT_EQ(button->Name(), "Button");
    EXPECT_EQ(button->Channels(), 1);
    EXPECT_EQ(button->SampleRate(), 44100);
    EXPECT_GT(button->Length(), 0.05f);
    auto menu = Resources::Instance().Load<AudioClip>("Audio/Music/MainMenu");
    EXPECT_EQ(menu->Channels(), 2);
    EXPECT_GT(menu->Length(), 10.0f);
    EXPECT_THROW(Resources::Instance().Load<AudioClip>("Audio/Sfx/NoSuchSound"), FileNotFoundError);
}

} // namespace
