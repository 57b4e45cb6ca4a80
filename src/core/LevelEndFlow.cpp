#include "core/LevelEndFlow.h"

#include "audio/AudioManager.h"
#include "core/AnimationManager.h"
#include "core/GameplayManager.h"
#include "core/LevelManager.h"
#include "economy/BestAdManager.h"
#include "platform/core/GameError.h"
#include "platform/scene/Scene.h"
#include "ui/EndLevelUIController.h"
#include "ui/GUIManager.h"
#include <nlohmann/json.hpp>

const char* LevelEndStepName(LevelEndStep step) {
    switch (step) {
    case LevelEndStep::NextLevel: return "NextLevel";
    case LevelEndStep::Menu: return "Menu";
    case LevelEndStep::InPlay: return "InPlay";
    case LevelEndStep::WinStage: return "WinStage";
    case LevelEndStep::DeathStage: return "DeathStage";
    case LevelEndStep::EndScreen: return "EndScreen";
    case LevelEndStep::Offer: return "Offer";
    case LevelEndStep::Teardown: return "Teardown";
    }
    throw ArgumentOutOfRangeError("step: " + std::to_string(static_cast<int>(step)));
}

void LevelEndFlow::To(LevelEndStep next) {
    if (next == step) return;
    Trace& trace = session.GetScene().GetTrace();
    if (trace.Enabled()) trace.Event("level_flow", {{"from", LevelEndStepName(step)}, {"to", LevelEndStepName(next)}});
    step = next;
}

// --- the level is ready, and played -------------------------------------------------------------

void LevelEndFlow::LevelBuilt() {
    To(LevelEndStep::Menu);
}

void LevelEndFlow::StartPlay() {
    GUIManager& ui = session.uiManager.Get();
    // Repeated taps start the level once, and never while the menu is still coming in.
    if (session.gameState != GameState::MainMenu || ui.guiActiveState != UIState::MainMenu || ui._isTransition) return;
    To(LevelEndStep::InPlay);
    session.GetScene().GetTrace().Event("start");
    session.levelManager.Get().OnLevelStart();
    session.audioManager.Get().OnLevelStart();
    session.SetGameState(GameState::InGame);
    ui.SetUIState(UIState::InGame);
}

// --- the win stage and the death stage ----------------------------------------------------------

void LevelEndFlow::RunWinStage() {
    // A second finish trigger, or one after a death, does nothing.
    if (session.gameState != GameState::InGame) return;
    To(LevelEndStep::WinStage);
    session.PlayWinStage();
    session.animManager.Get().CallAfter([this] { ShowSuccessScreen(); }, WIN_FOLLOW_UP_SECONDS);
}

void LevelEndFlow::Die(DeathCause cause) {
    // A death after the finish line, or during the death stage, does nothing.
    if (session.gameState != GameState::InGame) return;
    To(LevelEndStep::DeathStage);
    session.PlayDeathStage(cause);
    session.animManager.Get().CallAfter([this] { ShowFailScreen(); }, DEATH_FOLLOW_UP_SECONDS);
}

// --- the end screen -----------------------------------------------------------------------------

void LevelEndFlow::ShowSuccessScreen() {
    session.DanceForTheCamera();
    outcome = SuccessOutcome();
    To(LevelEndStep::EndScreen);
    session.uiManager.Get().SetUIState(UIState::SuccessLevel, false, outcome);
}

void LevelEndFlow::ShowFailScreen() {
    session.audioManager.Get().PlaySfx("LevelFail", 1, false, 0.5f);
    outcome = LevelOutcome();
    To(LevelEndStep::EndScreen);
    session.uiManager.Get().SetUIState(UIState::FailLevel, false, outcome);
}

LevelOutcome LevelEndFlow::SuccessOutcome() const {
    // The reward item's fill starts from its progress, a step back once it is full.
    const BestAdManager& ads = session.adManager.Get();
    const std::optional<ShopItem>& unlockItem = ads.currentUnlockItem;
    float fillPercentStart = 0;
    if (unlockItem) {
        fillPercentStart = static_cast<float>(ads.currentUnlockProgress) / 100.0f;
        if (fillPercentStart >= 1) fillPercentStart -= 0.2f;
    }
    LevelOutcome success;
    success.collectedCoinAmount = session.numCoins;
    success.multiplierAmount = session.bonusMultiplier;
    success.usingFillObject = unlockItem.has_value();
    success.fillPercentStart = fillPercentStart;
    success.fillPercentEnd = 0;
    success.fillObject = unlockItem;
    return success;
}

void LevelEndFlow::ChooseMultiplier(float multiplier) {
    chosenMultiplier = multiplier;
}

// --- the offer, the teardown and the next level -------------------------------------------------

void LevelEndFlow::OfferCompleted(RewardedContext context, bool isWin) {
    To(LevelEndStep::Offer);
    float delay = OFFER_COMPLETED_DELAY;
    if (context == RewardedContext::MultiplyCoin) {
        session.uiManager.Get().endLevelUi->RunMultiplyCoinAnimation();
        delay = session.numCoins == 0 ? OFFER_COMPLETED_DELAY : MULTIPLY_COIN_DELAY;
    }
    // A claimed reward item is not a step toward the next one.
    TearDownAfter(delay, isWin, context != RewardedContext::ClaimItem);
}

void LevelEndFlow::PlainExitCompleted(bool isWin) {
    To(LevelEndStep::Offer);
    TearDownAfter(OFFER_COMPLETED_DELAY, isWin, true);
}

void LevelEndFlow::TearDownAfter(float delay, bool isWin, bool increaseUnlockProgress) {
    session.animManager.Get().CallAfter(
        [this, isWin, increaseUnlockProgress] { TearDown(isWin, increaseUnlockProgress); }, delay);
}

void LevelEndFlow::TearDown(bool isWin, bool increaseUnlockProgress) {
    To(LevelEndStep::Teardown);
    // The result is recorded first, so that the main menu's level boxes show the level the next
    // tap plays; the next level is built a frame later either way.
    LevelManager& levels = session.levelManager.Get();
    if (isWin)
        levels.OnLevelSuccess(increaseUnlockProgress);
    else
        levels.OnLevelFail();
    // The session ends and the main menu returns, which destroys the end screen.
    session.uiManager.Get().endLevelUi->EndCurrentLevel();
    To(LevelEndStep::NextLevel);
}
