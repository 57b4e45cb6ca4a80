#include "core/RootManager.h"

void RootManager::Clear() {
    levelManager = nullptr;
    uiManager = nullptr;
    audioManager = nullptr;
    gameplayManager = nullptr;
    animManager = nullptr;
    shopManager = nullptr;
    adManager = nullptr;
}
