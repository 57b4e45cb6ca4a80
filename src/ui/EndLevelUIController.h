#pragma once
// The end-of-level screen on the root of its template: the success screen after the win stage
// and the fail screen after a death. GUIManager creates a fresh one for each level end, calls
// InitEndLevelUI at once, and destroys it when the UI returns to the main menu.
//
// Success: the level's coins and a multiplier slider whose arrow swings over red, yellow and
// green zones; a press freezes it and takes the zone's multiplier. Fail: a "RETRY" button whose
// countdown bar presses it by itself. Either press goes to the offers, granted at once.
#include "core/LevelEndFlow.h"
#include "core/MorvikBehaviour.h"
#include "core/UIState.h"
#include "economy/ShopItem.h"
#include "platform/tween/Tween.h"
#include <optional>
#include <string>
#include <vector>

class Button;
class Image;
class Slider;
class Text;
class Transform;

class EndLevelUIController : public MorvikBehaviour {
public:
    static constexpr const char* SUCCESS_TITLE = "SUCCESS";
    static constexpr const char* FAIL_TITLE = "TRY AGAIN";

    // Designer data (references inside the screen template).
    Ref<Image> sliderGreen, sliderYellow, sliderRed;
    Ref<Image> sliderArrow;
    Ref<Text> titleText;
    Ref<Text> winRewardedButtonText, winInterstitialButtonText, winInterstitialMultipText;
    Ref<Text> loseRewardedButtonText, loseInterstitialButtonText;
    Ref<Text> greenMultiplierText;
    Ref<Text> yellowMultiplierText1, yellowMultiplierText2;
    Ref<Text> redMultiplierText1, redMultiplierText2;
    Ref<GameObject> winFx, loseFx;
    Ref<GameObject> fillingRewardParent;
    Ref<GameObject> multiplierSliderParent;
    Ref<GameObject> winRewardedButtonParent, winInterstitialButtonParent;
    Ref<GameObject> loseRewardedButtonParent, loseInterstitialButtonParent;
    Ref<GameObject> fillRewardedButtonParent, fillInterstitialButtonParent;
    Ref<GameObject> footerParent;     // its transform scales in
    Ref<GameObject> fxRewardedButton; // its transform pulses
    Ref<Slider> loseRewardedButtonDecaySlider, fillRewardedButtonDecaySlider;
    Ref<Text> loseCountdownText; // the whole seconds left before the retry presses itself
    Ref<Image> shadowDimBg;
    Ref<GameObject> UIContainer;
    std::vector<Ref<GameObject>> rewardedVideoIcon;
    Ref<Button> rewardedButton, interstitialButton;
    float buttonDecayDuration = 10;

    // Run-time state.
    float redMultiplier = 2;
    float yellowMultiplier = 3;
    float greenMultiplier = 5;
    float sliderValue = 0;
    Tween sliderTween;
    Tween redTween, yellowTween, greenTween;
    Ref<Image> rewardSliderActiveArea; // the zone under the arrow
    float levelCollectedAmount = 0;
    float levelMultiplierAmount = 1;
    float extraMultiplierAmount = 0; // the chosen zone's multiplier; 0 until chosen
    EndScreen activeScreen = EndScreen::Success;
    // What the screen was opened with; of the reward fill only its end counts (it gates the slider).
    LevelOutcome outcome;

    void InitEndLevelUI(EndScreen screenType, const LevelOutcome& openWith);
    // The same with the outcome's values one by one; these defaults are the screen's own.
    void InitEndLevelUI(EndScreen screenType, int setLevelCollectedAmount = 1, float setLevelMultiplierAmount = 1,
                        const std::string& optionalRewardedLoseText = "REVIVE",
                        const std::string& optionalInterstitialLoseText = "RETRY", bool setUsingRewardSlider = true,
                        bool setUsingFillObject = true, float setFillPercentStart = 0, float setFillPercentEnd = 0.2f,
                        std::optional<ShopItem> setFillObject = std::nullopt);
    // The rewarded button's click; the countdown presses it too.
    void RewardedButtonOnClick();
    // The extra coins of a granted multiplier fly to the coin counter.
    void RunMultiplyCoinAnimation();
    // Ends the session and returns the UI to the main menu, which destroys this screen.
    void EndCurrentLevel();

    // The zone under the arrow at this elapsed fraction of a sweep (0 … 1, either direction):
    // its multiplier goes on the button, its image dims, and a change of zone bips.
    void SelectZone(float elapsedFraction);

    // Ends included, whichever bound is the larger.
    static bool IsBetween(float value, float bound1, float bound2);

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;

private:
    // Tuning values of the screen.
    static constexpr float DimAlpha = 0.85f;
    static constexpr float DimDuration = 0.5f;
    static constexpr float SuccessFooterDelay = 1.25f;
    static constexpr float FailFooterDelay = 0.25f;
    static constexpr float FooterDuration = 1.0f;
    static constexpr float FailFooterRise = 100.0f;
    static constexpr float TitleFadeDuration = 1.0f;
    static constexpr float PulseDuration = 1.0f;
    static constexpr float PulseFromScale = 0.9f;
    static constexpr float SweepDuration = 0.65f;
    static constexpr float ArrowTurn = 15.0f;
    static constexpr float ArrowFromScale = 0.85f;
    static constexpr int ArrowPathResolution = 10;
    static constexpr float ZoneDimAlpha = 0.65f;
    static constexpr float PressScale = 0.85f;
    static constexpr float PressDuration = 0.35f;
    static constexpr float ReenableDelay = 3.0f;
    static constexpr float BlinkFromAlpha = 0.5f;
    static constexpr float BlinkDuration = 0.35f;
    static constexpr float MultiplyIconSpread = -175.0f;
    static constexpr float MultiplyIconSpeed = 1.25f;
    static constexpr int MaxMultiplyIcons = 40;
    // Times within a sweep at which the zone under the arrow changes.
    static constexpr float RedEnd = 0.25f;
    static constexpr float YellowEnd = 0.45f;
    static constexpr float GreenEnd = 0.55f;
    static constexpr float YellowBackEnd = 0.75f;

    void InitSuccessScreen();
    void InitFailScreen();
    void HideFillAndSlider();
    void PulseRewardedButton();
    void InitRewardSlider();
    void SetButtonsInteractable(bool value);
    Transform& RewardedButtonBody() const;
    static void SetAlpha(Image& image, float alpha);
    static void SetAlpha(Text& text, float alpha);
};
