/*
 * Polls the game state in LateUpdate and switches the children only when the answer changes.
 */
#include "world/names/NameTagVisibility.h"

#include "core/GameState.h"
#include "core/GameplayManager.h"
#include "platform/scene/GameObject.h"

void NameTagVisibility::Start() {
    LoadManagers();
    // shown begins as true, so this call gets past the early return and really hides them.
    Show(false);
    LateUpdate();
}

void NameTagVisibility::LateUpdate() {
    const GameState state = gameplayManager->gameState;
    Show(state == GameState::MainMenu || state == GameState::Bonus);
}

void NameTagVisibility::Show(bool value) {
    if (value == shown) return;
    shown = value;
    for (Transform* child : GetTransform().Children())
        child->GetGameObject().SetActive(value);
}
