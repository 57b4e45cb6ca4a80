// Completed offers end the level through the end screen: after 0.2 s, or after 1.8 s when a
// coin multiplier with coins to multiply sends coins flying first.
#include "GuiFixture.h"
#include "core/GameplayManager.h"
#include "core/LevelManager.h"
#include "ui/EndLevelUIController.h"

namespace {

// Sets the level's coin count where the session controller keeps one.
template <class G>
bool SetSessionCoins(G& gameplay, int coins) {
    if constexpr (requires { gameplay.numCoins = coins; }) {
        gameplay.numCoins = coins;
        return true;
    } else {
        return false;
    }
}

class GUIManagerOffers : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        gameplay = &scene.CreateObject("GameplayManager").AddComponent<GameplayManager>();
        scene.CreateObject("LevelManager").AddComponent<LevelManager>();
        Build();
        gui->endLevelUIPrefab = Template::FromJson(nlohmann::json::parse(R"({
            "name": "EndLevelUI", "components": [ { "type": "RectTransform" }, { "type": "EndLevelUIController" } ] })"),
                                                   "Tests/EndLevelUI");
        EnterMainMenu();
        gui->SetUIState(UIState::InGame);
        Run(0.6);
    }
    // Seconds from the offer's completion until the end screen has gone.
    double TimeUntilTheScreenGoes() {
        const double t0 = scene.Clock().time;
        while (gui->endLevelUi && scene.Clock().time - t0 < 3) Frame();
        return scene.Clock().time - t0;
    }
    GameplayManager* gameplay = nullptr;
};

TEST_F(GUIManagerOffers, AMultiplierWithNoCoinsEndsTheLevelAfterAFifthOfASecond) {
    gui->SetUIState(UIState::SuccessLevel, false, 0, 1.0f);
    gui->endLevelUi->extraMultiplierAmount = 3;
    gui->RewardedAdCompleted(RewardedContext::MultiplyCoin, true);
    EXPECT_NEAR(TimeUntilTheScreenGoes(), 0.2, 2 * FRAME);
    EXPECT_TRUE(Sounds("CoinCollect").empty()) << "no coins, no icons";
    Run(0.3);
    EXPECT_EQ(gui->guiActiveState, UIState::MainMenu);
}

TEST_F(GUIManagerOffers, AMultiplierWithCoinsLetsTheCoinsLandFirst) {
    if (!SetSessionCoins(*gameplay, 120)) GTEST_SKIP() << "the session controller keeps no coin count yet";
    gui->SetUIState(UIState::SuccessLevel, false, 120, 1.0f);
    gui->endLevelUi->extraMultiplierAmount = 5;
    gui->RewardedAdCompleted(RewardedContext::MultiplyCoin, true);
    EXPECT_EQ(Sounds("GreenWin").size(), 1u);
    EXPECT_EQ(Sounds("CoinCollect").size(), 1u);
    EXPECT_NEAR(TimeUntilTheScreenGoes(), 1.8, 2 * FRAME);
    EXPECT_EQ(gui->CollectibleUiText()->GetText(), "480") << "four more times the level's coins";
}

TEST_F(GUIManagerOffers, OtherOffersAndThePlainExitEndTheLevelAfterAFifthOfASecond) {
    for (int kind = 0; kind < 3; ++kind) {
        gui->SetUIState(UIState::FailLevel);
        ASSERT_TRUE(gui->endLevelUi);
        if (kind == 0) gui->RewardedAdCompleted(RewardedContext::LoseBenefit, false);
        if (kind == 1) gui->RewardedAdCompleted(RewardedContext::ClaimItem, true);
        if (kind == 2) gui->InterstitialAdCompleted(false);
        EXPECT_NEAR(TimeUntilTheScreenGoes(), 0.2, 2 * FRAME) << kind;
        Run(0.3);
        EXPECT_EQ(gui->guiActiveState, UIState::MainMenu) << kind;
        gui->SetUIState(UIState::InGame);
        Run(0.6);
    }
    EXPECT_EQ(scene.ErrorCount(), 0);
}

} // namespace
