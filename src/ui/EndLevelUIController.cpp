#include "ui/EndLevelUIController.h"

#include "audio/AudioManager.h"
#include "platform/core/GameError.h"
#include "core/GameplayManager.h"
#include "ui/GUIManager.h"
#include <algorithm>

namespace {
template <class M>
M& Need(M* manager, const char* name) {
    if (!manager) throw NullReferenceError(std::string("the scene has no ") + name);
    return *manager;
}
} // namespace

void EndLevelUIController::Awake() { LoadManagers(); }

void EndLevelUIController::InitEndLevelUI(EndScreen screenType, int setLevelCollectedAmount,
                                          float setLevelMultiplierAmount, const std::string& optionalRewardedLoseText,
                                          const std::string& optionalInterstitialLoseText, bool setUsingRewardSlider,
                                          bool setUsingFillObject, float setFillPercentStart, float setFillPercentEnd,
                                          std::optional<ShopItem> setFillObject) {
    activeScreen = screenType;
    levelCollectedAmount = static_cast<float>(setLevelCollectedAmount);
    levelMultiplierAmount = setLevelMultiplierAmount;
    rewardedLoseText = optionalRewardedLoseText;
    interstitialLoseText = optionalInterstitialLoseText;
    usingRewardSlider = setUsingRewardSlider;
    usingFillObject = setUsingFillObject;
    fillPercentStart = setFillPercentStart;
    fillPercentEnd = setFillPercentEnd;
    fillObject = std::move(setFillObject);
}

void EndLevelUIController::RunMultiplyCoinAnimation() {
    if (extraMultiplierAmount == greenMultiplier && audioManager) audioManager->PlaySfx("GreenWin", 1);
    // The multiplied total less the coins already counted.
    const int amount = static_cast<int>(levelCollectedAmount * (extraMultiplierAmount * levelMultiplierAmount - 1));
    Need(uiManager, "GUIManager").AddCollectibleToUI(amount, MultiplyIconSpread, MultiplyIconSpeed, true, true, glm::vec3(0.0f),
                                  std::clamp(amount, 0, MaxMultiplyIcons), false);
}

void EndLevelUIController::EndCurrentLevel() {
    Need(gameplayManager, "GameplayManager").EndSession();
    Need(uiManager, "GUIManager").SetUIState(UIState::MainMenu);
}
