#pragma once
// Level progression: turns the player's level number (1, 2, 3 … without end) into one of the
// level templates, records every result, reports level starts and ends to analytics, and has
// the level rebuilt one frame after each result.
#include "core/MorvikBehaviour.h"

class LevelManager : public MorvikBehaviour {
public:
    // Fixed values of the class.
    static constexpr int numLevels = 5;     // level templates Level1 … Level5
    static constexpr int numSkipLevels = 0; // leading templates played only on the first pass

    // Run-time state, written only here.
    int currentLevel = 1; // the player's level number of the level built last
    int prefabLevel = 1;  // its template number, 1 … numLevels

    // The template number of a level number (L >= 1), with this class's fixed values.
    int GetPrefabLevelToPlay(int level) const { return PrefabLevelOf(level, numLevels, numSkipLevels); }
    // The rule itself: the templates cycle, and later passes skip the first `skipLevels`
    // templates when 0 < skipLevels < levels.
    static int PrefabLevelOf(int level, int levels, int skipLevels);

    // Level-started analytics; called by GameplayManager::StartGame.
    void OnLevelStart();
    // A won level: unlock progress (when asked), the next level number, the win count, the
    // level-finished analytics; the next level is built one frame later.
    void OnLevelSuccess(bool shouldIncreaseUnlockProgress);
    // A lost level: the lose count and analytics; the same level is built one frame later.
    void OnLevelFail();
    // Rebuilds the level without recording anything.
    void OnLevelEnd();

    // Levels ended (won or lost) since launch; headless runs stop after a number of them.
    int FinishedLevelCount() const { return finishedLevels; }

protected:
    void Awake() override;
    void Start() override;

private:
    void InitWithLevel(int level);
    void ResetLevel(int level);
    // Waits one frame, so that the level of the ended session is gone, then builds the saved level.
    Routine PrepareNewLevel();

    int finishedLevels = 0;
};
