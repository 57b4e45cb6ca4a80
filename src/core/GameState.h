#pragma once
// The session's state, held by GameplayManager::gameState. The win stage runs in Bonus;
// WinStage is never entered. LevelMenu holds while a modal pop-up is open.
#include "platform/core/GameError.h"
#include <string>

enum class GameState { MainMenu = 0, InGame = 1, DeadStage = 2, WinStage = 3, LevelMenu = 4, Bonus = 5 };

// The enumeration name, as the trace writes states.
inline const char* GameStateName(GameState state) {
    switch (state) {
    case GameState::MainMenu: return "MainMenu";
    case GameState::InGame: return "InGame";
    case GameState::DeadStage: return "DeadStage";
    case GameState::WinStage: return "WinStage";
    case GameState::LevelMenu: return "LevelMenu";
    case GameState::Bonus: return "Bonus";
    }
    throw ArgumentOutOfRangeError("gameState: " + std::to_string(static_cast<int>(state)));
}
