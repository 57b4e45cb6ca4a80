#pragma once
// The end of a level, written once: the steps from play to the next level's main menu, in
// order, each traced as `level_flow` {from, to}. The managers' own operations that begin a step
// (StartGame, RunWinStage, Die, the offers' completions, the end of SetupGame) hand over to it;
// it decides what comes next and when, and the managers do the work of each step: the stages'
// effects, the screens, the records.
//
//   NextLevel --level built--> Menu --start--> InPlay --finish line--> WinStage --4 s--> EndScreen
//                                                      `--death--> DeathStage --2 s--> EndScreen
//   EndScreen --offer granted--> Offer --0.2 s (1.8 s with coins to multiply)--> Teardown
//   Teardown: the result recorded, the session ended, the main menu back --> NextLevel
//
// The flow belongs to the session controller and lives as long as it: the follow-ups it
// schedules are never cancelled, whatever happens meanwhile.
#include "core/DeathCause.h"
#include "economy/RewardedContext.h"
#include "economy/ShopItem.h"
#include <optional>
#include <string>

class GameplayManager;

enum class LevelEndStep { NextLevel, Menu, InPlay, WinStage, DeathStage, EndScreen, Offer, Teardown };

// The enumeration name, as the trace writes steps.
const char* LevelEndStepName(LevelEndStep step);

// What the end screen opens with: the level's coins and bonus, the captions of the fail screen,
// and the reward fill (of which only its end counts: it gates the multiplier slider). The
// defaults are the fail screen's.
struct LevelOutcome {
    int collectedCoinAmount = 1;
    float multiplierAmount = 1;
    std::string rewardedLoseText = "SKIP LEVEL?";
    std::string interstitialLoseText = "RETRY";
    bool usingRewardSlider = true;
    bool usingFillObject = true;
    float fillPercentStart = 0;
    float fillPercentEnd = 0.2f;
    std::optional<ShopItem> fillObject;
};

class LevelEndFlow {
public:
    explicit LevelEndFlow(GameplayManager& session) : session(session) {}
    LevelEndFlow(const LevelEndFlow&) = delete;
    LevelEndFlow& operator=(const LevelEndFlow&) = delete;

    LevelEndStep Step() const { return step; }
    // What the last end screen was opened with.
    const LevelOutcome& Outcome() const { return outcome; }
    // The multiplier the success screen's slider stopped on: 0 until one was chosen, and kept
    // from one level to the next (a press that finds no zone leaves the previous one).
    float ChosenMultiplier() const { return chosenMultiplier; }

    // NextLevel -> Menu: the session controller has built a level.
    void LevelBuilt();
    // Menu -> InPlay: only from the main menu with no UI transition running.
    void StartPlay();
    // InPlay -> WinStage -> (4 s) EndScreen: only during play.
    void RunWinStage();
    // InPlay -> DeathStage -> (2 s) EndScreen: only during play.
    void Die(DeathCause cause);
    // The success screen's press took a zone's multiplier.
    void ChooseMultiplier(float multiplier);
    // EndScreen -> Offer -> Teardown -> NextLevel: an offer of the end screen was granted.
    void OfferCompleted(RewardedContext context, bool isWin);
    // The same after the end screen's plain exit (its button stays hidden in this game).
    void PlainExitCompleted(bool isWin);

private:
    static constexpr float WIN_FOLLOW_UP_SECONDS = 4;
    static constexpr float DEATH_FOLLOW_UP_SECONDS = 2;
    static constexpr float OFFER_COMPLETED_DELAY = 0.2f;
    // Coins flying to the counter get time to land before the menu returns.
    static constexpr float MULTIPLY_COIN_DELAY = 1.8f;

    void ShowSuccessScreen();
    void ShowFailScreen();
    LevelOutcome SuccessOutcome() const;
    void TearDownAfter(float delay, bool isWin, bool increaseUnlockProgress);
    void TearDown(bool isWin, bool increaseUnlockProgress);
    void To(LevelEndStep next);

    GameplayManager& session;
    LevelEndStep step = LevelEndStep::NextLevel;
    LevelOutcome outcome;
    float chosenMultiplier = 0;
};
