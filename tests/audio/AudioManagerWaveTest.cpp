// What the audio manager's plays sound like in the mix: the effect is in the wave file at the
// time its trace event says, and the spam rule decides between one voice and two.
#include "AudioManagerFixture.h"
#include "platform/audio/WaveFile.h"
#include <filesystem>
#include <unistd.h>

namespace {

std::string WavePath() {
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    return (std::filesystem::temp_directory_path() / ("sfx-" + test + "-" + std::to_string(::getpid()) + ".wav"))
        .string();
}

class AudioManagerWaveTest : public AudioManagerFixture {
protected:
    AudioManagerWaveTest() : AudioManagerFixture(AudioSystem::Output::Wave, WavePath()) {}
    ~AudioManagerWaveTest() override {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }

    // Ends the mix and reads the file back.
    WaveFile::Data Finish() {
        world.EndSound();
        return WaveFile::Read(path);
    }
    static float Rms(const WaveFile::Data& w, double from, double to) {
        const int64_t a = static_cast<int64_t>(from * w.sampleRate), b = static_cast<int64_t>(to * w.sampleRate);
        double sum = 0;
        for (int64_t i = a; i < b; ++i) {
            const double v = w.samples[static_cast<size_t>(i * w.channels)] / 32768.0;
            sum += v * v;
        }
        return static_cast<float>(std::sqrt(sum / static_cast<double>(std::max<int64_t>(1, b - a))));
    }

    const std::string path = WavePath();
    std::shared_ptr<AudioClip> beep = Tone("Beep", 1000, 0.3f);
};

TEST_F(AudioManagerWaveTest, AnEffectIsHeardWhenItsEventSaysAndSilenceIsElsewhere) {
    AudioManager& m = MakeManager({Effect("CoinCollect", beep)});
    At(0.5, [&m] { m.PlaySfx("CoinCollect", 1); });
    Advance(1.5f);
    ASSERT_EQ(heard.size(), 1u);
    const double t = heard[0].t;
    EXPECT_NEAR(t, 0.5, 1e-6);
    const WaveFile::Data w = Finish();
    EXPECT_EQ(w.samples.size() / w.channels, static_cast<size_t>(std::llround(91 / 60.0 * 44100)));
    EXPECT_LT(Rms(w, 0, t - 0.002), 0.002f);
    EXPECT_GT(Rms(w, t + 0.005, t + 0.295), 0.1f);
    EXPECT_LT(Rms(w, t + 0.31, t + 0.9), 0.002f);
}

TEST_F(AudioManagerWaveTest, ASpamGuardedEffectRestartsWhileAPlainOneOverlaps) {
    auto guarded = Effect("Muddy", beep);
    guarded.shouldNotSpam = true;
    AudioManager& m = MakeManager({guarded, Effect("CoinCollect", beep)});
    At(0.0, [&m] { m.PlaySfx("Muddy", 1); });
    At(0.1, [&m] { m.PlaySfx("Muddy", 1); }); // cuts the first: one voice from here
    At(1.1, [&m] { m.PlaySfx("CoinCollect", 1); });
    At(1.2, [&m] { m.PlaySfx("CoinCollect", 1); }); // over the first: two voices while both play
    Advance(2.2f);
    const WaveFile::Data w = Finish();
    const double guardedAt = 0.1, plainAt = 1.2;
    const float one = Rms(w, guardedAt + 0.02, guardedAt + 0.18);
    const float two = Rms(w, plainAt + 0.12, plainAt + 0.18);
    EXPECT_GT(one, 0.1f);
    // A restart keeps one voice; 0.1 s apart, two 1 kHz tones are in phase and add up.
    EXPECT_NEAR(Rms(w, guardedAt + 0.02, guardedAt + 0.18) / Rms(w, 0.02, 0.08), 1.0f, 0.05f);
    EXPECT_GT(two / one, 1.2f);
    EXPECT_LT(Rms(w, guardedAt + 0.33, 1.0), 0.002f); // the first Muddy was cut, not finished
}

} // namespace
