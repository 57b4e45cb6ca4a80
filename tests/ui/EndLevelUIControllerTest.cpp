// The end-of-level screen in the game's own scene: the multiplier slider's zones and captions,
// the press that takes a zone's multiplier and banks the coins, the fail screen's countdown.
#include "ui/EndLevelUIController.h"
#include "GuiFixture.h"
#include "core/GameplayManager.h"
#include "core/LevelManager.h"
#include "economy/BestAdManager.h"
#include "platform/ui/Slider.h"
#include "ui/MultiplierZoneFocus.h"
#include <string>

namespace {

// Drives the end-of-level screen inside the full game scene and checks what it shows, what it pays
// and where it leaves the game. SetUp plays through the menu into a running level, then Open ends
// that level as a win or a failure and hands back the screen once its form is visible. Win tests
// place the arrow with SelectZone, press the rewarded button and compare captions, recorded
// events, sounds and the saved balance. Fail tests let game time run against the countdown
// instead. Time moves only through Run and Frame, so the order of those calls decides what a test
// sees.
class EndLevelScreen : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        BuildMainScene();
        gameplay = RootManager::gameplayManager;
        EnterMainMenu();
        Run(0.2); // the level is built one frame after the launch
        gameplay->StartGame();
        // A fatal failure here makes GoogleTest skip the test body, so no test ends a level that
        // never started.
        ASSERT_EQ(gui->guiActiveState, UIState::InGame);
        Run(0.6);
    }

    // Ends the level the way the game does and waits for the screen's form to be built.
    EndLevelUIController& Open(UIState form, int coins, float bonus = 1) {
        gameplay->numCoins = coins;
        PlayerPreferences::Instance().AddCoin(coins); // stolen coins are saved as they come
        // Read after the level's coins are banked, so a payout shows up as coins × (multiplier −
        // 1) on top: 300 coins at x3 raise this balance by 600, not 900.
        balanceAtEnd = PlayerPreferences::Instance().GetCoins();
        gameplay->bonusMultiplier = bonus;
        if (form == UIState::SuccessLevel) {
            gameplay->SetGameState(GameState::Bonus);
            gui->SetUIState(UIState::SuccessLevel, false, coins, bonus, "SKIP LEVEL?", "RETRY", true, true, 0.4f, 0,
                            ShopItem(1, ItemType::Hat));
        } else {
            gameplay->SetGameState(GameState::DeadStage);
            gui->SetUIState(UIState::FailLevel);
        }
        EndLevelUIController* screen = gui->endLevelUi.TryGet();
        // ASSERT macros return void and cannot be used in a function that returns a reference, so
        // a missing screen is reported by throwing, which fails the test.
        if (!screen) throw std::runtime_error("no end screen");
        // Stops at the first frame in which the form is active. The countdown tests take the
        // return of Open as their time zero, so extra frames here would shift their readings.
        while (!screen->UIContainer->IsActiveSelf())
            Frame();
        return *screen;
    }
    // The arrow stopped at `elapsed` of its sweep, then the rewarded button pressed.
    void PressAt(EndLevelUIController& screen, float elapsed) {
        // No frame runs between placing the arrow and pressing, so the sweep cannot carry it into
        // another zone first.
        screen.SelectZone(elapsed);
        screen.rewardedButton->Press();
    }
    std::vector<Trace::Fields> Multipliers() const { return Events("multiplier"); }

    GameplayManager* gameplay = nullptr;
    int balanceAtEnd = 0;
};

// One stop of the arrow and what it must give. The dim flags are separate from the zone because an
// arrow on a border dims both neighbours while only one of them pays: at 0.25 red and yellow are
// dim, and yellow is chosen.
struct ZoneCase {
    float elapsed;
    const char* zone; // "red", "yellow" or "green"
    float multiplier;
    bool redDim, yellowDim, greenDim;
};

class EndLevelZones : public EndLevelScreen, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(EndLevelZones, TheZoneAtAnElapsedFractionSetsTheAmountAndDimsWhereItTouches) {
    const ZoneCase c = GetParam();
    EndLevelUIController& screen = Open(UIState::SuccessLevel, 100);
    screen.SelectZone(c.elapsed);
    // The name is wrapped in std::string because == on two char pointers would compare addresses
    // rather than text.
    Image* expected = std::string(c.zone) == "red"      ? screen.sliderRed.TryGet()
                      : std::string(c.zone) == "yellow" ? screen.sliderYellow.TryGet()
                                                        : screen.sliderGreen.TryGet();
    EXPECT_EQ(screen.rewardSliderActiveArea.TryGet(), expected);
    EXPECT_FLOAT_EQ(screen.sliderRed->GetColor().a, c.redDim ? 0.65f : 1.0f);
    EXPECT_FLOAT_EQ(screen.sliderYellow->GetColor().a, c.yellowDim ? 0.65f : 1.0f);
    EXPECT_FLOAT_EQ(screen.sliderGreen->GetColor().a, c.greenDim ? 0.65f : 1.0f);
    // With 100 coins and a bonus of 1 the caption is the multiplier times 100, so yellow reads
    // "300".
    EXPECT_EQ(screen.winRewardedButtonText->GetText(), std::to_string(static_cast<int>(c.multiplier * 100)));
    screen.rewardedButton->Press();
    EXPECT_FLOAT_EQ(screen.extraMultiplierAmount, c.multiplier);
    // The press must hand the screen's multiplier on to the end flow, so both are checked against
    // the same value.
    EXPECT_FLOAT_EQ(gameplay->EndFlow().ChosenMultiplier(), c.multiplier);
}

// The stops mirror each other around the middle of the sweep: 0.25 and 0.75 expect the same
// result, as do 0.45 and 0.55.
INSTANTIATE_TEST_SUITE_P(
    Sweep, EndLevelZones,
    ::testing::Values(ZoneCase{0.0f, "red", 2, true, false, false}, ZoneCase{0.1f, "red", 2, true, false, false},
                      ZoneCase{0.25f, "yellow", 3, true, true, false}, ZoneCase{0.35f, "yellow", 3, false, true, false},
                      ZoneCase{0.45f, "green", 5, false, true, true}, ZoneCase{0.5f, "green", 5, false, false, true},
                      ZoneCase{0.55f, "green", 5, false, true, true}, ZoneCase{0.7f, "yellow", 3, false, true, false},
                      ZoneCase{0.75f, "yellow", 3, true, true, false}, ZoneCase{0.9f, "red", 2, true, false, false},
                      ZoneCase{1.0f, "red", 2, true, false, false}),
    // Named after the arrow's place along its sweep: "at_45_percent_green".
    [](const ::testing::TestParamInfo<ZoneCase>& info) {
        // Adding 0.5 before the cast rounds to the nearest percent, since the cast alone would cut
        // a product just below a whole number. The names must stay unique within the suite.
        return "at_" + std::to_string(static_cast<int>(info.param.elapsed * 100 + 0.5f)) + "_percent_" +
               info.param.zone;
    });

struct FocusCase {
    float elapsed;
    // Indexes the zones array in the test below, so the two orders must change together.
    int grown; // 0 red, 1 yellow, 2 green
};

class EndLevelZoneFocus : public EndLevelScreen, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(EndLevelZoneFocus, TheZoneUnderTheStoppedArrowStandsOutGrownAndTheOthersDoNot) {
    const FocusCase c = GetParam();
    EndLevelUIController& screen = Open(UIState::SuccessLevel, 100);
    PressAt(screen, c.elapsed); // the arrow stops over the zone
    Run(0.5);
    const Image* zones[] = {screen.sliderRed.TryGet(), screen.sliderYellow.TryGet(), screen.sliderGreen.TryGet()};
    for (int z = 0; z < 3; ++z) {
        const float expected = z == c.grown ? MultiplierZoneFocus::FocusScale : 1.0f;
        EXPECT_NEAR(zones[z]->GetTransform().GetLocalScale().x, expected, 1e-4f) << "zone " << z;
    }
}

INSTANTIATE_TEST_SUITE_P(Stops, EndLevelZoneFocus,
                         ::testing::Values(FocusCase{0.1f, 0}, FocusCase{0.35f, 1}, FocusCase{0.5f, 2}));

TEST_F(EndLevelScreen, ABonusMultiplierOfTwoDoublesEveryCaptionAndTheAmount) {
    EndLevelUIController& screen = Open(UIState::SuccessLevel, 50, 2);
    EXPECT_EQ(screen.redMultiplierText1->GetText(), "x4");
    EXPECT_EQ(screen.redMultiplierText2->GetText(), "x4");
    EXPECT_EQ(screen.yellowMultiplierText1->GetText(), "x6");
    EXPECT_EQ(screen.yellowMultiplierText2->GetText(), "x6");
    EXPECT_EQ(screen.greenMultiplierText->GetText(), "x10");
    // The caption is coins × zone × bonus: 50 × 2 × 2 = 200 over red, and 50 × 5 × 2 = 500 once
    // the arrow is over green.
    EXPECT_EQ(screen.winRewardedButtonText->GetText(), "200") << "red at the start: 50 coins x2 x2";
    EXPECT_EQ(screen.winInterstitialMultipText->GetText(), "x2");
    screen.SelectZone(0.5f);
    EXPECT_EQ(screen.winRewardedButtonText->GetText(), "500");
}

TEST_F(EndLevelScreen, PlainCaptionsReadTwoThreeAndFive) {
    EndLevelUIController& screen = Open(UIState::SuccessLevel, 1234);
    EXPECT_EQ(screen.titleText->GetText(), "SUCCESS");
    EXPECT_EQ(screen.redMultiplierText1->GetText(), "x2");
    EXPECT_EQ(screen.yellowMultiplierText1->GetText(), "x3");
    EXPECT_EQ(screen.greenMultiplierText->GetText(), "x5");
    // The plain button offers the coins without a zone multiplier, written with a thousands
    // separator.
    EXPECT_EQ(screen.winInterstitialButtonText->GetText(), "1,234");
    EXPECT_FALSE(screen.fillingRewardParent->IsActiveSelf()) << "the reward fill stays hidden";
    EXPECT_FALSE(screen.interstitialButton->GetGameObject().IsActiveSelf());
}

TEST_F(EndLevelScreen, ThreeHundredCoinsAtTimesThreeAddSixHundred) {
    EndLevelUIController& screen = Open(UIState::SuccessLevel, 300);
    PressAt(screen, 0.3f);
    ASSERT_EQ(Multipliers().size(), 1u);
    EXPECT_EQ(Multipliers()[0]["value"], 3);
    // Yellow makes 300 × 3 = 900, of which 300 were banked when the level ended, leaving 600 to
    // add.
    EXPECT_EQ(Multipliers()[0]["coins_added"], 600);
    EXPECT_EQ(PlayerPreferences::Instance().GetCoins(), balanceAtEnd + 600);
    EXPECT_TRUE(Sounds("GreenWin").empty());
}

TEST_F(EndLevelScreen, TheGreenZonePaysFiveAndPlaysGreenWin) {
    EndLevelUIController& screen = Open(UIState::SuccessLevel, 10);
    PressAt(screen, 0.5f);
    EXPECT_EQ(Multipliers().at(0)["coins_added"], 40);
    EXPECT_EQ(Sounds("GreenWin").size(), 1u);
}

TEST_F(EndLevelScreen, AWinWithNoCoinsShowsZeroAndFliesNoCoin) {
    EndLevelUIController& screen = Open(UIState::SuccessLevel, 0);
    EXPECT_EQ(screen.winRewardedButtonText->GetText(), "0");
    EXPECT_EQ(screen.winInterstitialButtonText->GetText(), "0");
    for (float at : {0.1f, 0.3f, 0.5f}) {
        screen.SelectZone(at);
        EXPECT_EQ(screen.winRewardedButtonText->GetText(), "0") << at;
    }
    screen.rewardedButton->Press();
    // The press is still recorded when it adds nothing, and the game still goes back to the menu.
    EXPECT_EQ(Multipliers().at(0)["coins_added"], 0);
    EXPECT_TRUE(Sounds("CoinCollect").empty());
    Run(0.5);
    EXPECT_EQ(gui->guiActiveState, UIState::MainMenu);
    EXPECT_EQ(PlayerPreferences::Instance().GetCoins(), balanceAtEnd);
}

TEST_F(EndLevelScreen, APressBeforeTheArrowsFirstUpdatePaysRed) {
    // Leaves a stale 5 in the end flow. If opening and pressing did not replace it with red's 2,
    // the payout would be 400 instead of 100.
    gameplay->EndFlow().ChooseMultiplier(5); // what an earlier screen chose
    EndLevelUIController& screen = Open(UIState::SuccessLevel, 100);
    ASSERT_TRUE(screen.multiplierSliderParent->IsActiveSelf());
    screen.rewardedButton->Press(); // the arrow has not moved yet
    EXPECT_FLOAT_EQ(screen.extraMultiplierAmount, 2);
    EXPECT_FLOAT_EQ(gameplay->EndFlow().ChosenMultiplier(), 2);
    ASSERT_EQ(Multipliers().size(), 1u);
    EXPECT_EQ(Multipliers()[0]["coins_added"], 100);
    EXPECT_EQ(screen.winRewardedButtonText->GetText(), "200");
    EXPECT_EQ(PlayerPreferences::Instance().GetCoins(), balanceAtEnd + 100);
    EXPECT_TRUE(Sounds("Bip").empty()) << "the start over red is no change of zone";
}

TEST_F(EndLevelScreen, EachChangeOfZoneBipsOnce) {
    EndLevelUIController& screen = Open(UIState::SuccessLevel, 1);
    Tweens::Kill(screen.sliderArrow->GetGameObject().GetTransform()); // the test moves the arrow
    // Only bips made by the loop count, so those heard before it are subtracted.
    const size_t before = Sounds("Bip").size();
    // The eight stops pass through five zones in turn, which makes four changes; moving within a
    // zone stays silent.
    for (float at : {0.05f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.8f, 0.9f})
        screen.SelectZone(at);
    EXPECT_EQ(Sounds("Bip").size() - before, 4u) << "red, yellow, green, yellow, red";
}

TEST_F(EndLevelScreen, ASecondPressWithinThreeSecondsDoesNothing) {
    EndLevelUIController& screen = Open(UIState::SuccessLevel, 20);
    PressAt(screen, 0.5f);
    Frame();
    screen.rewardedButton->Press();
    EXPECT_EQ(Events("offer").size(), 1u);
    EXPECT_EQ(Multipliers().size(), 1u);
    EXPECT_FALSE(screen.rewardedButton->IsInteractable());
}

TEST_F(EndLevelScreen, TheFailCountdownReadsTheWholeSecondsLeftAboveRetry) {
    EndLevelUIController& screen = Open(UIState::FailLevel, 1);
    // Fatal, because the following lines dereference the text.
    ASSERT_TRUE(screen.loseCountdownText);
    EXPECT_EQ(screen.loseCountdownText->GetText(), "10");
    // Game time since the form was built → what the countdown reads (rounded up).
    const struct {
        float at;
        const char* reads;
    } cases[] = {{0.5f, "10"}, {1.2f, "9"}, {4.6f, "6"}, {9.1f, "1"}};
    float ran = 0;
    for (const auto& c : cases) {
        // Run takes a duration, not a point in time, so it gets the step since the last case: 1.2
        // − 0.5 = 0.7 s. The text then has 8.8 s left and reads "9".
        Run(c.at - ran);
        ran = c.at;
        EXPECT_EQ(screen.loseCountdownText->GetText(), c.reads) << "after " << c.at << " s";
    }
}

TEST_F(EndLevelScreen, TheFailCountdownPressesRetryAfterTenSecondsAndTheLevelIsReplayed) {
    const int level = RootManager::levelManager->currentLevel;
    EndLevelUIController& screen = Open(UIState::FailLevel, 1);
    EXPECT_EQ(screen.titleText->GetText(), "TRY AGAIN");
    EXPECT_EQ(screen.loseRewardedButtonText->GetText(), "RETRY");
    EXPECT_FALSE(screen.multiplierSliderParent->IsActiveSelf());
    Run(9.8); // the countdown began as the fail form was built
    EXPECT_TRUE(Events("offer").empty());
    EXPECT_GT(screen.loseRewardedButtonDecaySlider->GetValue(), 0.0f);
    // After 9.8 of 10 seconds about 0.02 of the slider is left, so it is nearly empty but retry
    // has not fired.
    EXPECT_LT(screen.loseRewardedButtonDecaySlider->GetValue(), 0.05f);
    // Brings the total to 10.1 s, just past the end of the countdown.
    Run(0.3);
    ASSERT_EQ(Events("offer").size(), 1u);
    EXPECT_EQ(Events("offer")[0]["context"], "LoseBenefit");
    // SetUp has already built a level, so the count is taken here to tell the replay's build from
    // earlier ones.
    const size_t built = Events("level_built").size();
    Run(1.0);
    EXPECT_EQ(gui->guiActiveState, UIState::MainMenu);
    // The screen's handle is empty by now, so the screen reference must not be used from here on.
    EXPECT_FALSE(gui->endLevelUi);
    ASSERT_GT(Events("level_built").size(), built);
    EXPECT_EQ(Events("level_built").back()["level"], level) << "the same level again";
    EXPECT_EQ(scene.ErrorCount(), 0);
}

} // namespace
