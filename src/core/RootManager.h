#pragma once
// The seven managers of the game, each stored here by itself as the first act of its wake-up.
// Seven static slots, nothing more: no look-up by name or type.
class LevelManager;
class GUIManager;
class AudioManager;
class GameplayManager;
class AnimationManager;
class ShopManager;
class BestAdManager;

struct RootManager {
    RootManager() = delete;
    static inline LevelManager* levelManager = nullptr;
    static inline GUIManager* uiManager = nullptr;
    static inline AudioManager* audioManager = nullptr;
    static inline GameplayManager* gameplayManager = nullptr;
    static inline AnimationManager* animManager = nullptr;
    static inline ShopManager* shopManager = nullptr;
    static inline BestAdManager* adManager = nullptr;

    // Empties every slot; only a new scene (a test, a restart) does this.
    static void Clear();
};
