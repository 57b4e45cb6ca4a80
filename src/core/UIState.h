#pragma once
// The UI's state, held by GUIManager::guiActiveState and changed through SetUIState.
#include "platform/core/GameError.h"
#include <string>

enum class UIState { Preload = 0, MainMenu = 1, InGame = 2, FailLevel = 3, SuccessLevel = 4, LevelMenu = 5 };

// The kind of end-of-level screen.
enum class EndScreen { Success = 0, Fail = 1 };

// The enumeration name, as the trace writes states.
inline const char* UIStateName(UIState state) {
    switch (state) {
    case UIState::Preload: return "Preload";
    case UIState::MainMenu: return "MainMenu";
    case UIState::InGame: return "InGame";
    case UIState::FailLevel: return "FailLevel";
    case UIState::SuccessLevel: return "SuccessLevel";
    case UIState::LevelMenu: return "LevelMenu";
    }
    throw ArgumentOutOfRangeError("uiState: " + std::to_string(static_cast<int>(state)));
}
