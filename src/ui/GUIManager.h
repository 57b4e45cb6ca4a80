#pragma once
// The UI manager, on the root of the main canvas: the UI state and its transitions (main menu,
// in-game HUD, fail and success screens), the main menu's modules (sound and haptic toggles,
// shop button), the HUD sections (level boxes, level progress, controls hint), the coin
// counter with its flying coins, the floating amount, the pop text and the dim panel, the
// pop-up dialog, the transition overlay and the tap hint. The end of a level, from the end
// screen to the next level, is the session's LevelEndFlow; the screens are made here.
#include "core/GameState.h"
#include "core/LevelEndFlow.h"
#include "core/MorvikBehaviour.h"
#include "core/UIState.h"
#include "economy/ShopItem.h"
#include "platform/tween/Tween.h"
#include "ui/GameType.h"
#include "ui/RewardedContext.h"
#include "ui/TimedCalls.h"
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class Button;
class Camera;
class EndLevelUIController;
class ShopManager;
struct ShopChange;
class Graphic;
class Image;
class Slider;
class Sprite;
class Template;
class Text;
class Transform;

class GUIManager : public MorvikBehaviour {
public:
    using Action = std::function<void()>;

    GUIManager();

    // --- the UI state machine -------------------------------------------------------------
    int _currentLevel = 1; // the saved level, re-read at every SetUIState
    const std::array<std::string, 4> SuccessTexts{"Great!", "Awesome!", "Perfect!", "Success!"};
    const std::array<std::string, 3> FailTexts{"Unlucky", "Failed", "Try Again"};
    // True while a state change waits for its section to fade in; SetUIState drops requests then.
    bool _isTransition = false;
    UIState guiActiveState = UIState::Preload;

    // Designer data: the end-of-level screen (its root holds an EndLevelUIController).
    std::shared_ptr<Template> endLevelUIPrefab;
    Ref<EndLevelUIController> endLevelUi;
    Ref<GameObject> activePopUp;
    Ref<GameObject> tapTapObj;
    Ref<GameObject> enterPlayerName; // stays empty: player names are off
    std::map<std::string, std::shared_ptr<Template>> UIModules;
    bool isHapticOn = true;
    bool isAudioOn = true;
    Ref<Button> hapticButton;
    Ref<Button> muteButton;

    // The one entry of state changes. The outcome goes on to the end screen unchanged.
    void SetUIState(UIState uiState, bool delayBeforeTransition, const LevelOutcome& outcome);
    // The same with the outcome's values one by one, in the struct's order.
    void SetUIState(UIState uiState, bool delayBeforeTransition = false, int collectedCoinAmount = 1,
                    float multiplierAmount = 1.0f, const std::string& rewardedLoseText = "SKIP LEVEL?",
                    const std::string& interstitialLoseText = "RETRY", bool usingRewardSlider = true,
                    bool usingFillObject = true, float fillPercentStart = 0.0f, float fillPercentEnd = 0.2f,
                    std::optional<ShopItem> fillObject = std::nullopt);
    // Sets both states at once, with no transition (the pop-up suspends and restores them).
    void UIStateOverride(UIState uistate, GameState gamestate);

    void EndLevelUI(EndScreen screenType, const LevelOutcome& outcome);
    void KillEndLevelUI();

    void LoadModules();
    void MainMenuModules(bool init);
    void HapticToggle();
    void MuteToggle();
    void UpdateHapticState(bool isActive);
    void UpdateAudioState(bool isActive);

    void PopUp(const std::string& setUpperTitle, const std::string& setHeader, const std::string& setInfoText,
               int setPriceText, Action setPositiveButton, Action setNegativeButton = nullptr,
               const std::string& setPositiveButtonText = "YES", const std::string& setNegativeButtonText = "NO",
               const std::string& desiredPositiveButtonSound = "Button");
    void PopUpClose();
    virtual void UITransition(Action callThisAfter, const std::string& worldName = "", const std::string& levelNo = "");
    void InitTapTap();
    void KillTapTap();

    // Shop relays to the open shop screen, through the shop's signal.
    void UpdateShop();
    void UpdateSingleShopCell(const ShopItem& item);
    void TriggerShopCellNegativity(const ShopItem& item);

    void SetPlayer(Transform* player);
    void SetPlayerName(const std::string& name);

    // Offer results: the level's flow ends the level and has it recorded.
    void RewardedAdCompleted(RewardedContext context, bool isWin);
    void InterstitialAdCompleted(bool isWin);

    // --- HUD sections ------------------------------------------------------------------------
    static constexpr int LevelCount = 5;
    static constexpr float UiNotSpecificAnimDuration = 0.5f;
    const ::GameType GameType = ::GameType::None;
    static constexpr const char* LevelProgressSectionObjName = "CurrentLevelProgress";
    const ::ControllerType ControllerType = ::ControllerType::DragFourWays;
    static constexpr float ControlSectionFadeInDuration = 0.5f;
    static constexpr const char* ControllerUiObjName = "ControllerSection";
    static constexpr float LevelsAnimDuration = 0.25f;
    static constexpr const char* LevelsSectionObjName = "LevelsSection";
    static constexpr bool BossLevelActive = true;
    static constexpr bool KeysLevelsActive = true;
    static constexpr int KeyLevelsDivider = 2;

    void InitLevelsSection();
    void KillLevelsSection();
    void InitLevelProgressSection();
    void KillLevelProgressSection();
    void InitControlsSection();
    void KillControlsSection();
    // Back to the start of every tween with that id, its delay included, then stopped there.
    void KillObjAnimLoop(const std::string& animName);
    void GuiActiveState(bool activeState, GameObject& guiName);

    // --- coin counter and feedback texts ------------------------------------------------------
    bool _floatingTextOnGoing = false;
    bool _popTextOnGoing = false;
    float _popTextDuration = 1.0f;
    static constexpr const char* CollectibleUiObjName = "CollectibleSection";
    static constexpr float AddCollectibleAnimDuration = 1.25f;
    static constexpr const char* DimObjBgName = "DIMBg";
    static constexpr float DimDuration = 0.25f;
    static constexpr float DimAmount = 0.5f;

    void InitCollectibleSection();
    void KillCollectibleSection();
    void UpdateCoinText(int amount = 0);
    void AddCollectibleToUI(int amountToAdd = 1, float iconSpreadFactor = 0, float animSpeedMultiplier = 1,
                            bool textActive = true, bool centerPlayer = true, glm::vec3 fromPosition = glm::vec3(0.0f),
                            int floatingIconAmount = 1, bool skipFirstStep = true);
    void CollectibleUpdatedAnim();
    void AddFloatingText(float amountToAdd, float textAnimDuration, glm::vec3 textStartPos);
    void FloatingTextComplete();
    void PopText(const std::optional<std::string>& popText = std::nullopt, bool repeatAnim = false,
                 const std::string& textColor = "#FFFFFF");
    void KillPopText();
    // Returns an action, always empty.
    Action DoDimBg(Action doOnComplete = nullptr);
    void KillDimBg();

    // Scene objects found on wake-up (read by tests and the later screens).
    Transform& CanvasTransform() const;
    GameObject* LevelsSectionUi() const { return _levelsSectionUi.TryGet(); }
    GameObject* ControllerUi() const { return _controllerUi.TryGet(); }
    GameObject* LevelProgressSectionUi() const { return _levelProgressSectionUi.TryGet(); }
    GameObject* CollectibleUi() const { return _collectibleUi.TryGet(); }
    GameObject* DimBgPanel() const { return _dimBgPanel.TryGet(); }
    Text* CollectibleUiText() const { return _collectibleUiText.TryGet(); }
    Text* PopupText() const { return popupText.TryGet(); }

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Tuning values of the sections.
    static constexpr float CompletedBoxScale = 0.85f;
    static constexpr float CurrentBoxPulseScale = 1.15f;
    static constexpr float BoxPulseDuration = 1.0f;
    static constexpr float SkullPulseScale = 0.85f;
    static constexpr float ShineTurnDuration = 5.0f;
    static constexpr float SliderPerCompletedLevel = 20.0f;
    static constexpr float DeferredTransitionDelay = 0.25f;
    static constexpr float KillControlsFadeDuration = 0.25f;
    static constexpr float FingerScale = 1.25f;
    static constexpr float FingerLoopDuration = 2.0f;
    static constexpr int FingerPathResolution = 10;
    static constexpr const char* DragFourWaysAnimId = "DragFourWaysAnimSeq";
    // A transition whose shine fade never completes still ends this long after it began.
    static constexpr float TransitionTimeout = LevelsAnimDuration + 0.5f;

    // Tuning values of the coin counter and the texts.
    static constexpr float CoinOriginRise = 100.0f;
    static constexpr float FlyingIconStartScale = 0.1f;
    static constexpr float FlyingIconScale = 0.9f;
    static constexpr float FlyingIconMinTime = 0.25f;
    static constexpr float FlyingIconMaxTime = 0.8333333f;
    static constexpr float CounterBumpScale = 1.25f;
    static constexpr float CounterBumpDuration = 0.25f;
    static constexpr float FloatingTextLife = 1.75f;
    static constexpr float FloatingTextBumpScale = 1.35f;
    static constexpr float FloatingTextOffsetX = 50.0f;
    static constexpr float FloatingTextRise = 50.0f;
    static constexpr float FloatingTextOutroDuration = 0.35f;
    static constexpr float PopTextStartScale = 1.5f;
    static constexpr float PopTextInDuration = 0.5f;
    static constexpr float PopTextHoldDuration = 1.0f;
    static constexpr float PopTextOutDuration = 0.5f;
    static constexpr const char* PopTextSeqId = "popTextSeq";

    // The transition overlay's whole show, in and out.
    static constexpr float TransitionDuration = 4.0f;

    // Deferred work of a state change, and the end of the main menu's transition.
    void RunDeferred(const Action& work);
    void BeginTransition(const Tween& shineFade);
    void EndTransition();
    // Every change of the UI state goes through here, so each one is traced.
    void ChangeState(UIState to);

    GameObject& Child(GameObject& parent, const std::string& name) const;
    template <class T> T& ChildComponent(GameObject& parent, const std::string& name) const;
    // A registered UI module's template, or the missing-key error.
    const Template& Module(const std::string& name) const;
    Button& CreateToggle(const std::string& module, void (GUIManager::*onClick)(), Ref<Button>& slot);
    static void SwitchToggle(Button& toggle, bool isOn);
    Camera* MainCamera();
    glm::vec3 ScreenPointOf(const glm::vec3& world);
    static int ParseWhole(const std::string& text);
    void FlyIcon(const glm::vec3& origin, float spread, float speed, bool skipFirstStep, int iconCount);

    // Scene objects of the canvas, found on wake-up.
    Ref<GameObject> _safeArea;
    Ref<GameObject> _mainCamera;
    Ref<GameObject> _playerTransform; // the player's object; its transform is what counts
    std::shared_ptr<Sprite> _levelCompletedSprite, _levelNextSprite, _levelCurrentSprite;
    Ref<GameObject> _levelProgressSectionUi;
    Ref<GameObject> _controllerUi;
    Ref<GameObject> _levelsSectionUi;
    Ref<Slider> _levelProgressSlider; // the slider inside the level progress section, when it has one
    Ref<GameObject> _collectibleUi;
    Ref<Text> _collectibleUiText;
    Ref<Image> _collectibleUiBg;
    Ref<Image> _collectibleUiIcon;
    Ref<GameObject> _dimBgPanel;
    Ref<Text> popupText;

    // The main menu's transition: the shine's fade and when it must be over at the latest.
    Tween transitionFade;
    double transitionDeadline = 0;

    TimedCalls timedCalls{*this};

    // The shop tells the coin counter its new balance after a purchase.
    void OnShopChanged(const ShopChange& change);
    Ref<ShopManager> listenedShop;
    int shopListener = 0;
};
