// Completed offers end the level through the end screen: after 0.2 s, or after 1.8 s when a
// coin multiplier with coins to multiply sends coins flying first.
#include "GuiFixture.h"
#include "core/GameplayManager.h"
#include "ui/EndLevelUIController.h"

namespace {

class GUIManagerOffers : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        BuildMainScene();
        gameplay = RootManager::gameplayManager;
        gui->endLevelUIPrefab = Template::FromJson(nlohmann::json::parse(R"({
            "name": "EndLevelUI", "components": [ { "type": "RectTransform" }, { "type": "EndLevelUIController" } ] })"),
                                                   "Tests/EndLevelUI");
        EnterMainMenu();
        Run(0.2); // the level is built one frame after the launch
        gameplay->StartGame();
        ASSERT_EQ(gui->guiActiveState, UIState::InGame);
        Run(0.6);
    }
    // A level that ends the way the game ends it, with the end screen open.
    void EndTheLevel(UIState screen, int coins) {
        gameplay->numCoins = coins;
        gameplay->SetGameState(screen == UIState::SuccessLevel ? GameState::Bonus : GameState::DeadStage);
        if (screen == UIState::SuccessLevel)
            gui->SetUIState(UIState::SuccessLevel, false, coins, 1.0f);
        else
            gui->SetUIState(UIState::FailLevel);
        ASSERT_TRUE(gui->endLevelUi);
    }
    // Seconds from the offer's completion until the end screen has gone.
    double TimeUntilTheScreenGoes() {
        const double t0 = scene.Clock().time;
        while (gui->endLevelUi && scene.Clock().time - t0 < 3)
            Frame();
        return scene.Clock().time - t0;
    }
    GameplayManager* gameplay = nullptr;
};

TEST_F(GUIManagerOffers, AMultiplierWithNoCoinsEndsTheLevelAfterAFifthOfASecond) {
    EndTheLevel(UIState::SuccessLevel, 0);
    gui->endLevelUi->extraMultiplierAmount = 3;
    gui->RewardedAdCompleted(RewardedContext::MultiplyCoin, true);
    EXPECT_NEAR(TimeUntilTheScreenGoes(), 0.2, 2 * FRAME);
    EXPECT_TRUE(Sounds("CoinCollect").empty()) << "no coins, no icons";
    Run(0.3);
    EXPECT_EQ(gui->guiActiveState, UIState::MainMenu);
}

TEST_F(GUIManagerOffers, AMultiplierWithCoinsLetsTheCoinsLandFirst) {
    EndTheLevel(UIState::SuccessLevel, 120);
    gui->UpdateCoinText(120);
    gui->endLevelUi->extraMultiplierAmount = 5;
    gui->RewardedAdCompleted(RewardedContext::MultiplyCoin, true);
    EXPECT_EQ(Sounds("GreenWin").size(), 1u);
    EXPECT_EQ(Sounds("CoinCollect").size(), 1u);
    EXPECT_NEAR(TimeUntilTheScreenGoes(), 1.8, 2 * FRAME);
    EXPECT_EQ(gui->CollectibleUiText()->GetText(), "600") << "the level's coins and four times more";
}

TEST_F(GUIManagerOffers, OtherOffersAndThePlainExitEndTheLevelAfterAFifthOfASecond) {
    for (int kind = 0; kind < 3; ++kind) {
        EndTheLevel(UIState::FailLevel, 0);
        if (kind == 0) gui->RewardedAdCompleted(RewardedContext::LoseBenefit, false);
        if (kind == 1) gui->RewardedAdCompleted(RewardedContext::ClaimItem, true);
        if (kind == 2) gui->InterstitialAdCompleted(false);
        EXPECT_NEAR(TimeUntilTheScreenGoes(), 0.2, 2 * FRAME) << kind;
        Run(0.3);
        EXPECT_EQ(gui->guiActiveState, UIState::MainMenu) << kind;
        Run(0.2);
        gameplay->StartGame();
        ASSERT_EQ(gui->guiActiveState, UIState::InGame) << kind;
        Run(0.6);
    }
    EXPECT_EQ(scene.ErrorCount(), 0);
}

} // namespace
