#include "economy/BestAdManager.h"

#include "core/RootManager.h"

void BestAdManager::Awake() { RootManager::adManager = this; }

void BestAdManager::Start() { LoadManagers(); }
