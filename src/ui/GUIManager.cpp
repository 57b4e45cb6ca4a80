#include "ui/GUIManager.h"

#include "audio/AudioManager.h"
#include "core/RootManager.h"

void GUIManager::Awake() { RootManager::uiManager = this; }

void GUIManager::Start() {
    LoadManagers();
    // Entering the first main menu starts its music; the full menu switch will call this itself.
    if (audioManager) audioManager->OnMainMenu();
}
