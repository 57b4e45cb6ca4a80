#include "core/LevelManager.h"

#include "core/RootManager.h"
#include "economy/PlayerPreferences.h"

void LevelManager::Awake() {
    RootManager::levelManager = this;
    // Reading the saved level is the launch's first access to the saved data, which counts the launch.
    PlayerPreferences::Instance().GetLevel();
}

void LevelManager::Start() { LoadManagers(); }
