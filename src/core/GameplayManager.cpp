#include "core/GameplayManager.h"

#include "core/RootManager.h"

void GameplayManager::Awake() { RootManager::gameplayManager = this; }

void GameplayManager::Start() { LoadManagers(); }
