#include "ui/GUIManager.h"

#include "core/RootManager.h"

void GUIManager::Awake() { RootManager::uiManager = this; }

void GUIManager::Start() { LoadManagers(); }
