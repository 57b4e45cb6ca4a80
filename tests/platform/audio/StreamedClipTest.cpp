// Long music is streamed: decoded a stretch at a time into a short queue of device buffers. What
// the mixer hears must be sample for sample what the whole decoded clip gives.
#include "WaveProbe.h"
#include "app/GameWorld.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/VorbisStream.h"
#include "platform/core/GameError.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace {

using namespace wave_probe;

constexpr float FRAME = 1.0f / 60.0f;

// 1.3 s of two tones, one of them sweeping, in stereo: any sample out of place shows.
const std::filesystem::path CHIRP = std::filesystem::path(PP_TEST_DATA) / "Audio" / "ChirpPair.ogg";

std::vector<uint8_t> Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// stb's own decoding of the whole file at once, the reference.
std::vector<int16_t> DecodedWhole(const std::vector<uint8_t>& bytes) {
    int channels = 0, rate = 0;
    short* out = nullptr;
    const int frames = stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels, &rate, &out);
    std::vector<int16_t> samples(out, out + static_cast<size_t>(std::max(frames, 0)) * channels);
    std::free(out);
    return samples;
}

TEST(VorbisStreamTest, ReadsInAnyStepsTheSamplesOfAWholeDecodeAndAgainAfterARewind) {
    const auto bytes = std::make_shared<const std::vector<uint8_t>>(Bytes(CHIRP));
    const std::vector<int16_t> whole = DecodedWhole(*bytes);
    ASSERT_FALSE(whole.empty());
    for (int step : {1, 777, 8192, 100000}) {
        SCOPED_TRACE(step);
        VorbisStream stream(bytes);
        EXPECT_EQ(stream.Channels(), 2);
        EXPECT_EQ(stream.SampleRate(), 44100);
        EXPECT_EQ(stream.Frames() * 2, static_cast<int64_t>(whole.size()));
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<int16_t> read, chunk(static_cast<size_t>(step) * 2);
            for (int got; (got = stream.Read(chunk.data(), step)) > 0;)
                read.insert(read.end(), chunk.begin(), chunk.begin() + got * 2);
            EXPECT_EQ(read, whole) << "pass " << pass;
            stream.Rewind();
        }
        EXPECT_EQ(stream.ReadToEnd(), whole);
    }
}

TEST(AudioClipTest, TheGameMusicStreamsWhileShortSoundsAreDecodedWhole) {
    AudioClip::RegisterKind();
    for (const char* track : {"Audio/Music/MainMenu", "Audio/Music/MainGame", "Audio/Music/Street"}) {
        auto music = Resources::Instance().Load<AudioClip>(track);
        EXPECT_TRUE(music->Streamed()) << track;
        EXPECT_TRUE(music->Samples().empty()) << track;
        EXPECT_GT(music->Length(), AudioClip::STREAM_FROM_SECONDS) << track;
        // The account of playback loops at this length, the device where the decoder ends.
        const auto file = Resources::Instance().LocateFile(std::string(track) + ".ogg");
        ASSERT_TRUE(file) << track;
        EXPECT_EQ(music->Frames(), AudioClip::FromVorbis("Whole", Bytes(*file), AudioClip::Decoding::Whole)->Frames())
            << track;
    }
    EXPECT_NEAR(Resources::Instance().Load<AudioClip>("Audio/Music/MainMenu")->Length(), 21.33f, 0.01f);

    auto chirp = AudioClip::Load(CHIRP, "ChirpPair");
    EXPECT_FALSE(chirp->Streamed());
    EXPECT_EQ(chirp->Samples(), DecodedWhole(Bytes(CHIRP)));
    auto streamed = AudioClip::FromVorbis("ChirpPair", Bytes(CHIRP), AudioClip::Decoding::Streamed);
    EXPECT_TRUE(streamed->Streamed());
    EXPECT_EQ(streamed->Frames(), chirp->Frames());
    EXPECT_EQ(streamed->Channels(), 2);
}

TEST(AudioClipTest, BrokenVorbisDataIsRefusedAndTheFileNamed) {
    const std::vector<uint8_t> chirp = Bytes(CHIRP);
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"nothing", {}},
        {"not Ogg at all", std::vector<uint8_t>(4096, 0x5a)},
        {"headers cut short", std::vector<uint8_t>(chirp.begin(), chirp.begin() + 60)},
    };
    for (const auto& [what, bytes] : cases) {
        for (auto how : {AudioClip::Decoding::ByLength, AudioClip::Decoding::Streamed})
            EXPECT_THROW(AudioClip::FromVorbis("Broken", bytes, how), InvalidDataError) << what;
    }
    // A file cut short after its headers plays what it holds, either way.
    const std::vector<uint8_t> half(chirp.begin(), chirp.begin() + static_cast<ptrdiff_t>(chirp.size() / 2));
    const auto whole = AudioClip::FromVorbis("Half", half, AudioClip::Decoding::Whole);
    const auto streamed = AudioClip::FromVorbis("Half", half, AudioClip::Decoding::Streamed);
    const int64_t full = AudioClip::FromVorbis("Full", chirp, AudioClip::Decoding::Streamed)->Frames();
    for (const auto& clip : {whole, streamed}) {
        EXPECT_GT(clip->Frames(), 0);
        EXPECT_LT(clip->Frames(), full);
    }
    EXPECT_NEAR(static_cast<double>(streamed->Frames()), static_cast<double>(whole->Frames()), 4096.0);

    TempWave file("broken-vorbis");
    const std::filesystem::path ogg = file.path.string() + ".ogg";
    std::ofstream(ogg, std::ios::binary).write("OggS but not really", 19);
    try {
        AudioClip::Load(ogg, "Broken");
        ADD_FAILURE() << "a broken file loaded";
    } catch (const InvalidDataError& e) {
        EXPECT_NE(std::string(e.what()).find(ogg.string()), std::string::npos) << e.what();
    }
    std::filesystem::remove(ogg);
}

// One run of a scene mixing into a wave file, driven by `play` each frame; the file read back.
WaveFile::Data Mix(const std::string& name, int frames,
                   const std::function<void(int, AudioSource&, AudioSource&)>& play) {
    TempWave file("stream-" + name);
    {
        GameWorld::Options o = GameWorld::Options::SceneOnly(1);
        o.sound = AudioSystem::Output::Wave;
        o.waveFile = file.path.string();
        GameWorld world{o};
        Scene& scene = world.GetScene();
        AudioSource& first = scene.CreateObject("First").AddComponent<AudioSource>();
        AudioSource& second = scene.CreateObject("Second").AddComponent<AudioSource>();
        for (int i = 0; i < frames; ++i) {
            play(i, first, second);
            scene.Frame(FRAME);
        }
    }
    return WaveFile::Read(file.path);
}

TEST(StreamedClipTest, PlaysLoopsFadesRestartsAndStopsExactlyLikeTheWholeClip) {
    const auto whole = AudioClip::FromVorbis("Chirp", Bytes(CHIRP), AudioClip::Decoding::Whole);
    const auto streamed = AudioClip::FromVorbis("Chirp", Bytes(CHIRP), AudioClip::Decoding::Streamed);
    // Two sources on one track (two decoders, apart in time); the first loops past the clip's
    // end twice, is faded, stops looping and plays out, then restarts and is stopped.
    auto script = [](const std::shared_ptr<AudioClip>& clip) {
        return [clip](int frame, AudioSource& first, AudioSource& second) {
            if (frame == 0) {
                first.clip = second.clip = clip;
                first.loop = true;
                first.Play();
            }
            if (frame == 50) second.Play();
            if (frame >= 100 && frame < 160) first.volume = 1.0f - (frame - 100) / 80.0f;
            if (frame == 190) first.loop = false;
            if (frame == 290) first.Play();
            if (frame == 320) first.Stop();
        };
    };
    constexpr int FRAMES = 340;
    const WaveFile::Data fromWhole = Mix("whole", FRAMES, script(whole));
    const WaveFile::Data fromStream = Mix("streamed", FRAMES, script(streamed));
    ASSERT_EQ(fromStream.samples.size(), fromWhole.samples.size());
    EXPECT_TRUE(fromStream.samples == fromWhole.samples);
    // It is sound, not two silences alike: heard across the loops, silent once stopped.
    for (double second : {0.5, 1.5, 2.5, 3.2})
        EXPECT_GT(Rms(fromStream, second, second + 0.1), 0.05f) << second;
    EXPECT_LT(Rms(fromStream, 320 * FRAME + 0.05, FRAMES * FRAME), 0.002f);
}

} // namespace
