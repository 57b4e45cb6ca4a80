#include "economy/ShopManager.h"

#include "core/RootManager.h"

void ShopManager::Awake() { RootManager::shopManager = this; }

void ShopManager::Start() { LoadManagers(); }
