#pragma once
// The base of every behaviour that talks to the managers: LoadManagers copies the seven
// registry slots into fields, so game code writes `gameplayManager->StartGame()`.
#include "platform/scene/Behaviour.h"

class LevelManager;
class GUIManager;
class AudioManager;
class GameplayManager;
class AnimationManager;
class ShopManager;
class BestAdManager;

class MorvikBehaviour : public Behaviour {
public:
    // Copies, not owners: the scene owns the managers.
    GUIManager* uiManager = nullptr;
    LevelManager* levelManager = nullptr;
    AudioManager* audioManager = nullptr;
    AnimationManager* animManager = nullptr;
    GameplayManager* gameplayManager = nullptr;
    ShopManager* shopManager = nullptr;
    BestAdManager* adManager = nullptr;

    // Copies whatever the slots hold now, empty ones included.
    void LoadManagers();
};
