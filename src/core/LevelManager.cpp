/*
 * Start-up maps the saved level number to a template but builds nothing. A win or a loss updates
 * the saved data, reports the level just played and starts a routine. One frame later that routine
 * reads the saved number again and has the gameplay manager set up its template.
 */
#include "core/LevelManager.h"

#include "core/GameplayManager.h"
#include "core/RootManager.h"
#include "economy/BestAdManager.h"
#include "economy/PlayerPreferences.h"
#include "platform/analytics/Analytics.h"
#include "platform/core/NumberFormat.h"

int LevelManager::PrefabLevelOf(int level, int levels, int skipLevels) {
    int t = ((level - 1) % levels) + 1;
    // With 5 templates and 2 skipped, level 8 gives 2 + (2 % 3) + 1 = 5 and level 9 wraps to 3;
    // the bounds on skipLevels keep the divisor above zero.
    if (level > levels && skipLevels > 0 && skipLevels < levels)
        t = skipLevels + ((level - levels - 1) % (levels - skipLevels)) + 1;
    return t;
}

void LevelManager::Awake() {
    RootManager::levelManager = this;
    // Usually the first access to the saved data, so this also counts the launch.
    InitWithLevel(PlayerPreferences::Instance().GetLevel());
}

void LevelManager::Start() {
    LoadManagers();
}

void LevelManager::InitWithLevel(int level) {
    currentLevel = level;
    prefabLevel = GetPrefabLevelToPlay(level);
}

void LevelManager::ResetLevel(int level) {
    InitWithLevel(level);
    gameplayManager->SetupGame(prefabLevel);
}

void LevelManager::OnLevelStart() {
    Analytics::LevelStarted(NumberFormat::Plain(currentLevel));
}

void LevelManager::OnLevelSuccess(bool shouldIncreaseUnlockProgress) {
    ++finishedLevels;
    if (shouldIncreaseUnlockProgress) adManager->IncreaseUnlockProgress();
    PlayerPreferences& prefs = PlayerPreferences::Instance();
    prefs.IncreaseLevel();
    prefs.IncreaseWinCount();
    // Still the level just won: currentLevel changes only when the routine started below resets
    // the level.
    Analytics::LevelFinished(true, 1, NumberFormat::Plain(currentLevel));
    StartRoutine(PrepareNewLevel());
}

void LevelManager::OnLevelFail() {
    ++finishedLevels;
    PlayerPreferences::Instance().IncreaseLoseCount();
    Analytics::LevelFinished(false, 0, NumberFormat::Plain(currentLevel));
    StartRoutine(PrepareNewLevel());
}

void LevelManager::OnLevelEnd() {
    StartRoutine(PrepareNewLevel());
}

Routine LevelManager::PrepareNewLevel() {
    co_await WaitForFrame{};
    ResetLevel(PlayerPreferences::Instance().GetLevel());
}
