// The audio manager: names, pitch rules, and the music of the three moments with their fades.
#include "AudioManagerFixture.h"
#include "platform/resources/Template.h"
#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

namespace {

// Drives an AudioManager through its play, stop and game-moment calls and checks what became of
// its sources and which events it traced. A test builds its manager first, often with Standard(),
// then makes calls and lets Advance run the frames in which fades progress. Results come from the
// live AudioSource, found by SourceOf, or from the shared heard list, filtered by Events. Waking a
// manager can already add events to that list, so tests that count everything from some point on
// clear it first.
class AudioManagerTest : public AudioManagerFixture {
protected:
    std::shared_ptr<AudioClip> blip = Tone("Blip", 880, 0.2f);
    std::shared_ptr<AudioClip> song = Tone("Song", 220, 4);

    // One effect for each pitch rule: Button takes the caller's pitch, Hit a random one, Muddy
    // adds the spam guard, and CoinCollect has no flags. The booleans of Track are autoPlay,
    // alwaysOn and mainMenuOnly, in that order. Track also sets a volume of 0.5, which is the full
    // level in the fade sums below.
    AudioManager& Standard() {
        auto button = Effect("Button", blip);
        button.usingPitch = true;
        auto hit = Effect("Hit", blip);
        hit.randomizePitch = true;
        auto muddy = Effect("Muddy", blip);
        muddy.usingPitch = true;
        muddy.shouldNotSpam = true;
        return MakeManager({button, hit, muddy, Effect("CoinCollect", blip)},
                           {Track("MainGame", song, false, false, false), Track("MainMenu", song, false, false, true),
                            Track("Ambience", song, true, true, false)});
    }
    // Effects are looked up first, so a name in both maps would give the effect's source. The
    // reference points into the manager's own source, so it follows later changes of volume and
    // pitch.
    static AudioSource& SourceOf(AudioManager& m, const std::string& name) {
        if (m.SfxSources.count(name)) return *m.SfxSources.at(name)->mySource;
        return *m.MusicSources.at(name)->mySource;
    }
    // Keeps the order in which events arrived, so back() is the latest one. Calling back() is
    // valid only where at least one such event is certain.
    std::vector<Heard> Events(const std::string& ev, const std::string& name) const {
        std::vector<Heard> out;
        for (const Heard& h : heard)
            if (h.ev == ev && h.name == name) out.push_back(h);
        return out;
    }
};

TEST_F(AudioManagerTest, NamesThatAreNotListedDoNothing) {
    AudioManager& m = Standard();
    // Ambience plays by itself on wake-up and has already left an event, which would fail the
    // empty check below.
    heard.clear();
    m.PlaySfx("Stolen9", 1);
    m.StopSfx("Stolen9");
    m.PlayMusic("Disco", 0.5f);
    m.StopMusic("Disco", 0.5f);
    Advance(0.1f);
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(m._mainSfxSource->IsPlaying());
    EXPECT_EQ(scene.ErrorCount(), 0);
}

TEST_F(AudioManagerTest, PitchedEffectsGetTheirOwnSourcesAndPlainOnesShareOne) {
    AudioManager& m = Standard();
    EXPECT_NE(&SourceOf(m, "Button"), &SourceOf(m, "Hit"));
    EXPECT_NE(&SourceOf(m, "Button"), m._mainSfxSource.Get());
    // CoinCollect has neither usingPitch nor randomizePitch, so nothing it plays needs a pitch of
    // its own.
    EXPECT_EQ(&SourceOf(m, "CoinCollect"), m._mainSfxSource.Get());
    EXPECT_NE(&SourceOf(m, "MainGame"), &SourceOf(m, "MainMenu"));
}

TEST_F(AudioManagerTest, RandomizedPitchIgnoresTheArgument) {
    AudioManager& m = Standard();
    std::set<double> pitches;
    for (int i = 0; i < 40; ++i) {
        // 3.0 lies far outside the range checked below, so a manager that used the argument, even
        // as a factor, would fail at once.
        m.PlaySfx("Hit", 3.0f);
        const float p = SourceOf(m, "Hit").pitch;
        EXPECT_GE(p, 0.85f);
        EXPECT_LE(p, 1.15f);
        EXPECT_NEAR(Events("sfx", "Hit").back().pitch, p, 1e-4); // the trace tells the pitch played
        pitches.insert(p);
    }
    // Forty draws may repeat a value now and then, but a fixed pitch or a handful of steps would
    // stay below this count.
    EXPECT_GT(pitches.size(), 30u);
}

TEST_F(AudioManagerTest, UsingPitchPlaysExactlyTheArgumentAndPlainEffectsKeepTheirs) {
    AudioManager& m = Standard();
    for (float pitch : {1.0f, 0.8f, 0.5f, 1.35f}) {
        m.PlaySfx("Button", pitch);
        EXPECT_FLOAT_EQ(SourceOf(m, "Button").pitch, pitch);
        // The trace rounds the pitch to four decimals while the source keeps the float: 1.35f is
        // slightly above 1.35 and is traced as 1.35.
        EXPECT_DOUBLE_EQ(Events("sfx", "Button").back().pitch, std::round(pitch * 1e4) / 1e4);
        EXPECT_EQ(Events("sfx", "Button").back().op, "play");
    }
    m.PlaySfx("CoinCollect", 2.0f);
    // The argument of 2 must not reach the shared source, where other plain effects would inherit
    // it.
    EXPECT_FLOAT_EQ(m._mainSfxSource->pitch, 1);
    EXPECT_TRUE(m._mainSfxSource->IsPlaying());
}

TEST_F(AudioManagerTest, StopSfxFadesTheEffectOutOverAQuarterSecond) {
    AudioManager& m = Standard();
    AudioSource& mud = SourceOf(m, "Muddy");
    // The clip lasts 0.2 s, so without looping it would be over before the stop at 0.5 s and there
    // would be no fade to measure.
    mud.loop = true; // as long as the thief is in the mud
    m.PlaySfx("Muddy", 1);
    Advance(0.5f);
    m.StopSfx("Muddy");
    EXPECT_EQ(Events("sfx", "Muddy").back().op, "stop");
    Advance(0.15f);
    // 0.15 s of a 0.25 s fade from volume 1 leaves 1 - 0.6 = 0.4. The next 0.1 s completes the
    // fade, and the source must then stop, not play on at zero volume.
    EXPECT_NEAR(mud.volume, 0.4f, 0.01f);
    EXPECT_TRUE(mud.IsPlaying());
    Advance(0.1f);
    EXPECT_FALSE(mud.IsPlaying());
    // The next play sets the volume again.
    m.PlaySfx("Muddy", 1);
    EXPECT_FLOAT_EQ(mud.volume, 1);
}

TEST_F(AudioManagerTest, TheMainMenuStartsItsTrackAndLeavesAlwaysOnTracksAlone) {
    AudioManager& m = Standard();
    AudioSource& ambience = SourceOf(m, "Ambience");
    EXPECT_TRUE(ambience.IsPlaying()); // autoPlay, from wake-up
    EXPECT_EQ(Events("music", "Ambience").size(), 1u);

    m.OnMainMenu();
    AudioSource& menu = SourceOf(m, "MainMenu");
    EXPECT_TRUE(menu.IsPlaying());
    EXPECT_FLOAT_EQ(menu.volume, 0);
    Advance(0.25f);
    // The fade in takes 0.65 s, so after 0.25 s the volume is about 0.19 of a full 0.5. The 0.4 s
    // that follow bring it exactly to the end.
    EXPECT_NEAR(menu.volume, 0.5f * 0.25f / 0.65f, 0.005f);
    Advance(0.4f);
    EXPECT_FLOAT_EQ(menu.volume, 0.5f);
    // MainGame never played here, yet the menu still sends it a stop.
    EXPECT_EQ(Events("music", "MainGame").back().op, "stop");
    // Still the single event from wake-up: an always-on track is neither stopped nor started
    // again.
    EXPECT_EQ(Events("music", "Ambience").size(), 1u);
    EXPECT_FLOAT_EQ(ambience.volume, 0.5f);

    // Back to the menu: its track starts again from the beginning.
    Advance(1);
    m.OnMainMenu();
    // By now the track has played 1.65 s of its 4 s clip, so a time near zero can only come from a
    // restart.
    EXPECT_LT(menu.Time(), 0.01f);
    EXPECT_EQ(Events("music", "MainMenu").size(), 2u);
}

TEST_F(AudioManagerTest, ALevelStartSwapsTheMenuTrackForTheLevelTrack) {
    AudioManager& m = Standard();
    m.OnMainMenu();
    Advance(1);
    m.OnLevelStart();
    AudioSource& menu = SourceOf(m, "MainMenu");
    AudioSource& level = SourceOf(m, "MainGame");
    Advance(0.25f);
    EXPECT_FLOAT_EQ(level.volume, 0.5f); // in over 0.25 s
    // Both fades run side by side: after 0.25 s the level track is full while the menu track is
    // still at about 0.31.
    EXPECT_NEAR(menu.volume, 0.5f * (1 - 0.25f / 0.65f), 0.01f);
    EXPECT_TRUE(menu.IsPlaying());
    Advance(0.4f);
    EXPECT_FALSE(menu.IsPlaying()); // out over 0.65 s
    EXPECT_TRUE(level.IsPlaying());
    EXPECT_EQ(Events("music", "MainGame").back().op, "play");
}

TEST_F(AudioManagerTest, ALevelEndFadesTheLevelTrackOverTwoSeconds) {
    AudioManager& m = Standard();
    m.OnLevelStart();
    Advance(1);
    // Drops the events of the level start, so that the count below covers the level end alone.
    heard.clear();
    m.OnLevelEnd();
    AudioSource& level = SourceOf(m, "MainGame");
    Advance(1);
    // Halfway through the two seconds, half of 0.5 is left.
    EXPECT_NEAR(level.volume, 0.25f, 0.01f);
    Advance(1);
    EXPECT_FALSE(level.IsPlaying());
    // Only the playing track that is not always on was stopped.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].name, "MainGame");
    EXPECT_EQ(heard[0].op, "stop");
    EXPECT_TRUE(SourceOf(m, "Ambience").IsPlaying());
}

TEST_F(AudioManagerTest, TheLaterOfTwoEntriesWithOneNameWins) {
    auto loud = Effect("Swing", blip);
    loud.clipVolume = 0.9f;
    auto quiet = Effect("Swing", blip);
    quiet.clipVolume = 0.3f;
    AudioManager& m = MakeManager({loud, quiet});
    m.PlaySfx("Swing");
    // Both entries play on the shared source, so its volume tells which of them the name led to.
    EXPECT_FLOAT_EQ(m._mainSfxSource->volume, 0.3f);
}

// The tables of the game itself.
TEST_F(AudioManagerTest, TheGamesTablesListEveryNameWithSensibleFlags) {
    AudioManager& m = *scene.Instantiate(*Template::Load("Audio/AudioManager")).GetComponent<AudioManager>();
    const char* effects[] = {"Button",   "CoinCollect", "LevelSuccess", "Death", "LevelFail", "Error",
                             "DrumRoll", "GoingUp",     "FillComplete", "Bip",   "GreenWin",  "ShopBought",
                             "Hit",      "Ouch",        "Swing",        "Muddy", "Stolen2",   "Stolen3",
                             "Stolen4",  "Stolen5",     "PopUpPositive"};
    for (const char* name : effects) {
        // An assertion that ends the test, because the lookup on the next line needs the entry to
        // exist.
        ASSERT_EQ(m.SfxSources.count(name), 1u) << name;
        const AudioManager::SfxClipsClass& e = *m.SfxSources.at(name);
        ASSERT_TRUE(e.audioClip) << name;
        EXPECT_GT(e.audioClip->Length(), 0.0f) << name;
    }
    EXPECT_TRUE(m.SfxSources.at("Button")->usingPitch);
    EXPECT_FALSE(m.SfxSources.at("Button")->randomizePitch);
    for (const char* name : {"Hit", "Ouch", "Stolen2", "Stolen3", "Stolen4", "Stolen5"})
        EXPECT_TRUE(m.SfxSources.at(name)->randomizePitch) << name;
    EXPECT_TRUE(m.SfxSources.at("Muddy")->shouldNotSpam);

    const AudioManager::MainSoundsClass& level = *m.MusicSources.at("MainGame");
    EXPECT_FALSE(level.autoPlay);
    EXPECT_FALSE(level.alwaysOn); // so it fades at the end of a level
    EXPECT_FALSE(level.mainMenuOnly);
    // Searches by flag, not by name, so the check below proves that the first track marked for the
    // menu is MainMenu. The iterator must be compared with end() before it is used.
    const auto menu = std::find_if(m.mainSounds.begin(), m.mainSounds.end(),
                                   [](const AudioManager::MainSoundsClass& e) { return e.mainMenuOnly; });
    ASSERT_NE(menu, m.mainSounds.end());
    EXPECT_EQ(menu->clipName, "MainMenu");
    EXPECT_FALSE(menu->autoPlay);
    EXPECT_TRUE(menu->soundClip);
}

TEST_F(AudioManagerTest, AQuickRunOfPlaysClimbsInPitchAndAPauseStartsItAgain) {
    auto coin = Effect("CoinCollect", blip);
    coin.usingPitch = true;
    coin.pitchRiseStep = 2;
    coin.pitchRiseWindow = 1;
    coin.pitchRiseMax = 5;
    AudioManager& m = MakeManager({coin});
    // (game time of the play, semitones above the caller's pitch)
    const std::vector<std::pair<double, float>> plays = {
        {0.5, 0}, {1.0, 2}, {1.5, 4}, {2.0, 5}, {2.5, 5}, // capped at pitchRiseMax
        {4.0, 0},                                         // 1.5 s of quiet: a new run
        {4.5, 2},
    };
    for (const auto& [at, semitones] : plays)
        At(at, [&m] { m.PlaySfx("CoinCollect", 1); });
    Advance(5);
    const std::vector<Heard> played = Events("sfx", "CoinCollect");
    ASSERT_EQ(played.size(), plays.size());
    for (size_t i = 0; i < plays.size(); ++i) {
        // A cue fires in the first frame at or after its time, so the tolerance is slightly more
        // than one frame of 1/60 s.
        EXPECT_NEAR(played[i].t, plays[i].first, 0.02);
        EXPECT_NEAR(played[i].pitch, std::exp2(plays[i].second / 12.0), 1e-4) << "play " << i;
    }
    // The climb multiplies the caller's pitch.
    At(5.2, [&m] { m.PlaySfx("CoinCollect", 0.5f); });
    Advance(0.5f);
    // 5.2 s is 0.7 s after the last play, so the run goes on with its third step: 4 semitones, a
    // factor of about 1.26, give 0.63.
    EXPECT_NEAR(Events("sfx", "CoinCollect").back().pitch, 0.5 * std::exp2(4 / 12.0), 1e-4);
}

TEST_F(AudioManagerTest, ARisingPitchOnTheSharedSourceIsRefused) {
    // It would leave the raised pitch on every plain effect played after it.
    const nlohmann::json bad = nlohmann::json::parse(R"({
        "name": "AudioManager",
        "components": [ { "type": "AudioManager",
            "sfxClips": [ { "clipName": "CoinCollect", "pitchRiseStep": 2, "pitchRiseWindow": 1 } ] } ] })");
    try {
        scene.Instantiate(*Template::FromJson(bad, "Audio/SharedRise"));
        FAIL() << "accepted a rising pitch without usingPitch";
    } catch (const InvalidDataError& e) {
        // The message has to name the flag that the entry lacks, so that whoever edits the table
        // knows what to add.
        EXPECT_NE(std::string(e.what()).find("usingPitch"), std::string::npos) << e.what();
    }
}

TEST_F(AudioManagerTest, BrokenTablesAreRefusedWithTheTemplatesName) {
    const nlohmann::json bad = nlohmann::json::parse(R"({
        "name": "AudioManager",
        "components": [ { "type": "AudioManager",
            "sfxClips": [ { "clipName": "Hit", "clipVolume": 1.5 } ] } ] })");
    try {
        Template::FromJson(bad, "Audio/BrokenTables");
        scene.Instantiate(*Template::FromJson(bad, "Audio/BrokenTables"));
        FAIL() << "accepted a volume above 1";
    } catch (const InvalidDataError& e) {
        // The message must carry both the template and the field, since a bad value is otherwise
        // hard to find among many tables.
        EXPECT_NE(std::string(e.what()).find("Audio/BrokenTables"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("clipVolume"), std::string::npos) << e.what();
    }
}

} // namespace
