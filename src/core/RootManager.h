#pragma once
// The seven managers of the game, each stored here by itself as the first act of its wake-up.
// Seven static slots, nothing more: no look-up by name or type.
//
// This is the one way to reach a manager: a MorvikBehaviour through the copies LoadManagers
// takes of these slots, any other code through the slots themselves. Both are ManagerRefs, so
// using a manager the scene does not hold raises the null-reference error "the scene has no
// GUIManager" (caught and reported at the callback boundary) instead of crashing; code for
// which a manager is optional tests it first (`if (audioManager) ...`).
class LevelManager;
class GUIManager;
class AudioManager;
class GameplayManager;
class AnimationManager;
class ShopManager;
class BestAdManager;

// The name a missing manager is reported under.
template <class M> constexpr const char* MANAGER_NAME = nullptr;
template <> inline constexpr const char* MANAGER_NAME<LevelManager> = "LevelManager";
template <> inline constexpr const char* MANAGER_NAME<GUIManager> = "GUIManager";
template <> inline constexpr const char* MANAGER_NAME<AudioManager> = "AudioManager";
template <> inline constexpr const char* MANAGER_NAME<GameplayManager> = "GameplayManager";
template <> inline constexpr const char* MANAGER_NAME<AnimationManager> = "AnimationManager";
template <> inline constexpr const char* MANAGER_NAME<ShopManager> = "ShopManager";
template <> inline constexpr const char* MANAGER_NAME<BestAdManager> = "BestAdManager";

[[noreturn]] void ThrowMissingManager(const char* name);

// A reference to a manager that may be absent: reads as a plain pointer, and says which manager
// is missing when used absent.
template <class M> class ManagerRef {
    static_assert(MANAGER_NAME<M> != nullptr, "a ManagerRef holds one of the seven managers");

public:
    ManagerRef() = default;
    ManagerRef(M* m) : manager(m) {}
    operator M*() const { return manager; }
    M* operator->() const { return &Get(); }
    M& operator*() const { return Get(); }
    M& Get() const {
        if (!manager) ThrowMissingManager(MANAGER_NAME<M>);
        return *manager;
    }

private:
    M* manager = nullptr;
};

struct RootManager {
    RootManager() = delete;
    static inline ManagerRef<LevelManager> levelManager;
    static inline ManagerRef<GUIManager> uiManager;
    static inline ManagerRef<AudioManager> audioManager;
    static inline ManagerRef<GameplayManager> gameplayManager;
    static inline ManagerRef<AnimationManager> animManager;
    static inline ManagerRef<ShopManager> shopManager;
    static inline ManagerRef<BestAdManager> adManager;

    // Empties every slot; only a new scene (a test, a restart) does this.
    static void Clear();
};
