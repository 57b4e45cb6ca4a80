#pragma once
// The end-of-level screen on the root of its template: the success screen after the win stage
// and the fail screen after a death. GUIManager creates a fresh one for each level end, calls
// InitEndLevelUI at once, and destroys it when the UI returns to the main menu.
//
// This is the screen's core: what it was opened with, the multiplied coins and leaving the
// level. Its panel, multiplier slider, buttons and countdown build on it.
#include "core/MorvikBehaviour.h"
#include "core/UIState.h"
#include "economy/ShopItem.h"
#include <optional>
#include <string>

class EndLevelUIController : public MorvikBehaviour {
public:
    // Multipliers of the slider's zones.
    float redMultiplier = 2;
    float yellowMultiplier = 3;
    float greenMultiplier = 5;

    // What the screen was opened with.
    float levelCollectedAmount = 0;
    float levelMultiplierAmount = 1;
    float extraMultiplierAmount = 0; // the chosen zone's multiplier; 0 until chosen
    EndScreen activeScreen = EndScreen::Success;
    std::string rewardedLoseText;
    std::string interstitialLoseText;
    bool usingRewardSlider = true;
    bool usingFillObject = true;
    float fillPercentStart = 0;
    float fillPercentEnd = 0.2f;
    std::optional<ShopItem> fillObject;

    void InitEndLevelUI(EndScreen screenType, int setLevelCollectedAmount = 1, float setLevelMultiplierAmount = 1,
                        const std::string& optionalRewardedLoseText = "REVIVE",
                        const std::string& optionalInterstitialLoseText = "RETRY", bool setUsingRewardSlider = true,
                        bool setUsingFillObject = true, float setFillPercentStart = 0, float setFillPercentEnd = 0.2f,
                        std::optional<ShopItem> setFillObject = std::nullopt);
    // The extra coins of a granted multiplier fly to the coin counter.
    void RunMultiplyCoinAnimation();
    // Ends the session and returns the UI to the main menu, which destroys this screen.
    void EndCurrentLevel();

protected:
    void Awake() override;

private:
    static constexpr float MultiplyIconSpread = -175.0f;
    static constexpr float MultiplyIconSpeed = 1.25f;
    static constexpr int MaxMultiplyIcons = 40;
};
