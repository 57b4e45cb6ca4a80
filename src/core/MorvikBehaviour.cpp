/*
 * Takes a snapshot of the registry slots, so a manager registered later stays unseen until
 * LoadManagers runs again.
 */
#include "core/MorvikBehaviour.h"

#include "core/RootManager.h"

void MorvikBehaviour::LoadManagers() {
    uiManager = RootManager::uiManager;
    levelManager = RootManager::levelManager;
    audioManager = RootManager::audioManager;
    animManager = RootManager::animManager;
    gameplayManager = RootManager::gameplayManager;
    shopManager = RootManager::shopManager;
    adManager = RootManager::adManager;
}
