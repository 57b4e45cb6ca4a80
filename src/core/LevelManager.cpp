#include "core/LevelManager.h"

#include "core/RootManager.h"

void LevelManager::Awake() { RootManager::levelManager = this; }

void LevelManager::Start() { LoadManagers(); }
