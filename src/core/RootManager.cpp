/*
 * Raises the null-reference error for an empty manager slot and empties all slots without
 * destroying the managers they pointed to.
 */
#include "core/RootManager.h"

#include "platform/core/GameError.h"
#include <string>

void ThrowMissingManager(const char* name) {
    throw NullReferenceError(std::string("the scene has no ") + name);
}

void RootManager::Clear() {
    levelManager = nullptr;
    uiManager = nullptr;
    audioManager = nullptr;
    gameplayManager = nullptr;
    animManager = nullptr;
    shopManager = nullptr;
    adManager = nullptr;
}
