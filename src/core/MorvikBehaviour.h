#pragma once
// The base of every behaviour that talks to the managers: LoadManagers copies the seven
// registry slots into fields, so game code writes `gameplayManager->StartGame()`; a copy that
// is empty says which manager the scene lacks when used (RootManager.h).
#include "core/RootManager.h"
#include "platform/scene/Behaviour.h"

class MorvikBehaviour : public Behaviour {
public:
    // Copies, not owners: the scene owns the managers.
    ManagerRef<GUIManager> uiManager;
    ManagerRef<LevelManager> levelManager;
    ManagerRef<AudioManager> audioManager;
    ManagerRef<AnimationManager> animManager;
    ManagerRef<GameplayManager> gameplayManager;
    ManagerRef<ShopManager> shopManager;
    ManagerRef<BestAdManager> adManager;

    // Copies whatever the slots hold now, empty ones included.
    void LoadManagers();
};
