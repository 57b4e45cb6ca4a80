/*
 * Passes game status, pause and save signals between the browser page and the frame loop through
 * small JavaScript functions, with stubs standing in for native builds so that callers need no
 * platform checks.
 */
#include "app/WebPage.h"

#ifdef __EMSCRIPTEN__
#include "core/GameState.h"
#include "core/GameplayManager.h"
#include "core/LevelManager.h"
#include "core/RootManager.h"
#include "core/UIState.h"
#include "economy/PlayerPreferences.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "ui/GUIManager.h"
#include <emscripten.h>

// The page's script (web/page.js) defines the functions these call.
// clang-format off
EM_JS(void, PublishToPage, (double frame, double time, const char* gameState, const char* uiState, int coins, int levelCoins,
                            int level, int launches, double thiefX, double thiefZ, int errors), {
    if (Module.ppPublish)
        Module.ppPublish({frame: frame, time: time, gameState: UTF8ToString(gameState), uiState: UTF8ToString(uiState),
                          coins: coins, levelCoins: levelCoins, levelTemplate: level, launches: launches,
                          thiefX: thiefX, thiefZ: thiefZ, errors: errors});
});
// Without the page's hook the answer is 0, so TakeResumed reports no pause.
EM_JS(int, TakeResumedFromPage, (), { return Module.ppTakeResumed ? Module.ppTakeResumed() : 0; });
EM_JS(void, KeepSavesInPage, (), { if (Module.ppKeepSaves) Module.ppKeepSaves(); });
// clang-format on

void WebPage::PublishStatus(Scene& scene) {
    // A missing manager gives empty state names and zeros, and a missing thief is published at x
    // 0, z 0.
    const GameplayManager* game = RootManager::gameplayManager;
    const GUIManager* ui = RootManager::uiManager;
    const GameObject* thief = game ? game->player.TryGet() : nullptr;
    const glm::vec3 at = thief ? thief->GetTransform().GetPosition() : glm::vec3(0.0f);
    // A double reaches JavaScript as a plain number, exact for whole counts up to 2^53.
    PublishToPage(static_cast<double>(scene.Clock().frameCount), scene.Clock().time,
                  game ? GameStateName(game->gameState) : "", ui ? UIStateName(ui->guiActiveState) : "",
                  PlayerPreferences::Instance().GetCoins(), game ? game->numCoins : 0, game ? game->level : 0,
                  PlayerPreferences::Instance().GetLaunchCount(), at.x, at.z, scene.ErrorCount());
}

// WindowedRun::Step asks once a frame. At 50 fps, a frame after 30 s hidden advances 0.02 s, not
// the 0.1 s that clamping would give.
bool WebPage::TakeResumed() {
    return TakeResumedFromPage() != 0;
}

void WebPage::KeepSaves() {
    KeepSavesInPage();
}
#else
void WebPage::PublishStatus(Scene&) {}
bool WebPage::TakeResumed() {
    // Native frames therefore keep following the wall clock.
    return false;
}
void WebPage::KeepSaves() {}
#endif
