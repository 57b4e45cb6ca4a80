/*
 * Watches the UI state each frame and, on a tap in a fail or success state without an end screen,
 * ends the session and reports the result.
 */
#include "core/EndLevelStandIn.h"

#include "core/GameplayManager.h"
#include "core/LevelManager.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "ui/EndLevelUIController.h"
#include "ui/GUIManager.h"

void EndLevelStandIn::Update() {
    const UIState state = uiManager->guiActiveState;
    const bool endState = state == UIState::FailLevel || state == UIState::SuccessLevel;
    if (!endState || uiManager->endLevelUi) {
        shownSince = -1;
        return;
    }
    const double now = GetScene().Clock().time;
    // A negative shownSince means nothing is being timed. A state first seen at 10.0 seconds
    // accepts taps from 10.5 on.
    if (shownSince < 0) shownSince = now;
    if (now - shownSince < MIN_SHOWN_SECONDS || !Input::GetPointerDown()) return;

    shownSince = -1;
    const bool isWin = state == UIState::SuccessLevel;
    gameplayManager->EndSession();
    uiManager->SetUIState(UIState::MainMenu);
    if (isWin)
        levelManager->OnLevelSuccess(true);
    else
        levelManager->OnLevelFail();
}
