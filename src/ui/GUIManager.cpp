#include "ui/GUIManager.h"

#include "audio/AudioManager.h"
#include "core/AnimationManager.h"
#include "core/GameplayManager.h"
#include "core/LevelManager.h"
#include "core/ResourceLoader.h"
#include "core/RootManager.h"
#include "economy/PlayerPreferences.h"
#include "economy/ShopManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/camera/Camera.h"
#include "platform/core/HtmlColor.h"
#include "platform/core/NumberFormat.h"
#include "platform/haptics/Haptics.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/window/Screen.h"
#include "ui/EndLevelUIController.h"
#include "ui/PopUpController.h"
#include "ui/ShopUIController.h"
#include "ui/UITransition.h"
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

namespace {
constexpr int TARGET_FRAME_RATE = 60;
constexpr int RESOLUTION_WIDTH = 720;
constexpr const char* FLOATING_TEXT_COMPLETE = "FloatingTextComplete";
constexpr const char* KILL_POP_TEXT = "KillPopText";

// Fades a graphic's alpha; the tween ends with the graphic.
Tween Fade(Graphic& g, float alpha, float duration) {
    Graphic* graphic = &g;
    return Tweens::Fade([graphic] { return graphic->GetColor(); }, [graphic](glm::vec4 c) { graphic->SetColor(c); },
                        alpha, duration)
        .SetTarget(g);
}

// A copy of an image element under `parent`, with the same rectangle, local placement and look.
GameObject& CopyImage(Image& source, Transform& parent) {
    Transform& from = source.GetTransform();
    GameObject& copy = source.GetScene().CreateObject(source.GetGameObject().name, &parent);
    Transform& to = copy.GetTransform();
    to.SetLocalPosition(from.GetLocalPosition());
    to.SetLocalRotation(from.GetLocalRotation());
    to.SetLocalScale(from.GetLocalScale());
    RectTransform& rect = copy.AddComponent<RectTransform>();
    if (RectTransform* r = source.GetRectTransform()) {
        rect.anchorMin = r->anchorMin;
        rect.anchorMax = r->anchorMax;
        rect.pivot = r->pivot;
        rect.sizeDelta = r->Size();
    }
    Image& image = copy.AddComponent<Image>();
    image.sprite = source.sprite;
    image.color = source.color;
    image.material = source.material;
    image.type = source.type;
    image.preserveAspect = source.preserveAspect;
    image.raycastTarget = false; // a flying coin never hides a button
    return copy;
}

std::string SignedText(int total) {
    return total >= 0 ? "+" + NumberFormat::Plain(total) : NumberFormat::Plain(total);
}
} // namespace

GUIManager::GUIManager() {
    timedCalls.Register(FLOATING_TEXT_COMPLETE, [this] { FloatingTextComplete(); });
    timedCalls.Register(KILL_POP_TEXT, [this] { KillPopText(); });
}

void GUIManager::VisitFields(FieldVisitor& v) {
    v("endLevelUIPrefab", endLevelUIPrefab);
}

// --- engine hooks ---------------------------------------------------------------------------

void GUIManager::Awake() {
    RootManager::uiManager = this;

    // The display: no vertical sync, 60 frames a second, a full screen 720 pixels wide.
    Screen::SetVSyncCount(0);
    GetScene().Clock().targetFrameRate = TARGET_FRAME_RATE;
    const int height = static_cast<int>(static_cast<float>(Screen::Height()) / static_cast<float>(Screen::Width()) *
                                        static_cast<float>(RESOLUTION_WIDTH));
    Screen::SetResolution(RESOLUTION_WIDTH, height, true, TARGET_FRAME_RATE);

    // The canvas's objects, the main camera and the level sprites.
    Transform& canvas = GetTransform();
    _safeArea = &Child(GetGameObject(), "SafeArea");
    if (GameObject* camera = GetScene().FindWithTag("MainCamera")) _mainCamera = camera;
    _levelCompletedSprite = ResourceLoader::LoadAsset<Sprite>("Canvas/levelCompleted");
    _levelNextSprite = ResourceLoader::LoadAsset<Sprite>("Canvas/levelNext");
    _levelCurrentSprite = ResourceLoader::LoadAsset<Sprite>("Canvas/levelCurrent");
    GameObject& safeArea = *_safeArea;
    _dimBgPanel = &Child(safeArea, DimObjBgName);
    _controllerUi = &Child(safeArea, ControllerUiObjName);
    _levelsSectionUi = &Child(safeArea, LevelsSectionObjName);
    _levelProgressSectionUi = &Child(safeArea, LevelProgressSectionObjName);
    _levelProgressSlider = _levelProgressSectionUi->GetComponentInChildren<Slider>(true);
    _collectibleUi = &Child(safeArea, CollectibleUiObjName);
    _collectibleUiBg = &ChildComponent<Image>(*_collectibleUi, "CollectibleBG");
    _collectibleUiText = &ChildComponent<Text>(*_collectibleUi, "CollectibleText");
    _collectibleUiIcon = &ChildComponent<Image>(*_collectibleUi, "CollectibleIcon");
    Transform* pop = canvas.Find("PopUpText");
    if (!pop || !pop->GetGameObject().GetComponent<Text>())
        throw NullReferenceError("the canvas has no label \"PopUpText\" directly below it");
    popupText = pop->GetGameObject().GetComponent<Text>();
}

void GUIManager::Start() {
    LoadManagers();
    LoadModules();
    SetUIState(UIState::MainMenu);
    UpdateCoinText(PlayerPreferences::Instance().GetCoins());
}

void GUIManager::Update() {
    // The main menu's transition ends with the shine's fade. Should that fade be killed, or the
    // work that started it fail half-way, end it here, since otherwise every later state change
    // and every start would be dropped for ever; but say so, as it is a fault, never the way a
    // transition normally ends.
    if (!_isTransition) return;
    const bool fadeGone = !transitionFade.IsActive();
    if (!fadeGone && GetScene().Clock().time < transitionDeadline) return;
    EndTransition();
    GetScene().ReportError(this, "Update",
                           fadeGone ? "the main menu's transition lost its fade and was ended early"
                                    : "the main menu's transition outlasted its fade and was ended late");
}

// --- the UI state machine -------------------------------------------------------------------

void GUIManager::SetUIState(UIState uiState, bool delayBeforeTransition, int collectedCoinAmount,
                            float multiplierAmount, const std::string& rewardedLoseText,
                            const std::string& interstitialLoseText, bool usingRewardSlider, bool usingFillObject,
                            float fillPercentStart, float fillPercentEnd, std::optional<ShopItem> fillObject) {
    if (_isTransition) return;
    _currentLevel = PlayerPreferences::Instance().GetLevel();

    Action deferred;
    switch (uiState) {
    case UIState::MainMenu:
        if (audioManager) audioManager->OnMainMenu();
        KillLevelProgressSection();
        KillEndLevelUI();
        deferred = [this] {
            MainMenuModules(true);
            InitLevelsSection();
            InitControlsSection();
            InitCollectibleSection();
        };
        break;
    case UIState::InGame:
        MainMenuModules(false);
        KillLevelsSection();
        KillControlsSection();
        KillEndLevelUI();
        deferred = [this] {
            InitCollectibleSection();
            InitLevelProgressSection();
        };
        break;
    case UIState::FailLevel:
    case UIState::SuccessLevel:
        KillLevelProgressSection();
        EndLevelUI(uiState == UIState::FailLevel ? EndScreen::Fail : EndScreen::Success, collectedCoinAmount,
                   multiplierAmount, rewardedLoseText, interstitialLoseText, usingRewardSlider, usingFillObject,
                   fillPercentStart, fillPercentEnd, std::move(fillObject));
        break;
    default:
        throw ArgumentOutOfRangeError("uiState: " + std::to_string(static_cast<int>(uiState)) + " (" +
                                      UIStateName(uiState) + ") is not a state to change to");
    }

    if (delayBeforeTransition) {
        // The fail and success screens have no deferred work: an empty call comes due and does nothing.
        animManager->CallAfter(deferred ? Action([this, deferred] { RunDeferred(deferred); }) : Action(),
                               DeferredTransitionDelay);
    } else if (deferred) {
        RunDeferred(deferred);
    }
}

void GUIManager::RunDeferred(const Action& work) {
    try {
        work();
    } catch (...) {
        // A section that failed after starting the transition must not leave it running.
        if (_isTransition && !transitionFade.IsActive()) EndTransition();
        throw;
    }
}

void GUIManager::BeginTransition(const Tween& shineFade) {
    transitionFade = shineFade;
    transitionDeadline = GetScene().Clock().time + TransitionTimeout;
}

void GUIManager::EndTransition() {
    _isTransition = false;
    transitionFade = Tween();
    ChangeState(UIState::MainMenu);
}

void GUIManager::ChangeState(UIState to) {
    if (to == guiActiveState) return;
    GetScene().GetTrace().Event("ui_state", {{"from", UIStateName(guiActiveState)}, {"to", UIStateName(to)}});
    guiActiveState = to;
}

void GUIManager::UIStateOverride(UIState uistate, GameState gamestate) {
    gameplayManager->SetGameState(gamestate);
    ChangeState(uistate);
}

void GUIManager::EndLevelUI(EndScreen screenType, int collectedCoinAmount, float multiplierAmount,
                            const std::string& rewardedLoseText, const std::string& interstitialLoseText,
                            bool usingRewardSlider, bool usingFillObject, float fillPercentStart, float fillPercentEnd,
                            std::optional<ShopItem> fillObject) {
    ChangeState(screenType == EndScreen::Fail ? UIState::FailLevel : UIState::SuccessLevel);
    // Until the end screen's template is set on the canvas there is no screen to show.
    if (!endLevelUIPrefab) return;
    GameObject& screen = GetScene().Instantiate(*endLevelUIPrefab, &CanvasTransform());
    EndLevelUIController* controller = screen.GetComponent<EndLevelUIController>();
    if (!controller) throw NullReferenceError("the end screen template has no EndLevelUIController at its root");
    endLevelUi = controller;
    controller->InitEndLevelUI(screenType, collectedCoinAmount, multiplierAmount, rewardedLoseText,
                               interstitialLoseText, usingRewardSlider, usingFillObject, fillPercentStart,
                               fillPercentEnd, std::move(fillObject));
}

void GUIManager::KillEndLevelUI() {
    if (EndLevelUIController* screen = endLevelUi.TryGet()) GetScene().Destroy(screen->GetGameObject());
    endLevelUi.Reset();
}

// --- main menu modules ----------------------------------------------------------------------

void GUIManager::LoadModules() {
    UIModules["MuteButton"] = ResourceLoader::LoadPrefab("Prefabs/UI/MuteButton");
    UIModules["HapticButton"] = ResourceLoader::LoadPrefab("Prefabs/UI/HapticButton");
    UIModules["TapTap"] = ResourceLoader::LoadPrefab("Prefabs/UI/TapTap");
    UIModules["UIPopUp"] = ResourceLoader::LoadPrefab("Prefabs/UI/UIPopUp");
    UIModules["UITransition"] = ResourceLoader::LoadPrefab("Prefabs/UI/UITransition");
}

void GUIManager::MainMenuModules(bool init) {
    PlayerPreferences& prefs = PlayerPreferences::Instance();
    Button& haptic =
        hapticButton ? *hapticButton : CreateToggle("HapticButton", &GUIManager::HapticToggle, hapticButton);
    haptic.GetGameObject().SetActive(init);
    UpdateHapticState(!prefs.IsHapticMuted());

    Button& mute = muteButton ? *muteButton : CreateToggle("MuteButton", &GUIManager::MuteToggle, muteButton);
    mute.GetGameObject().SetActive(init);
    UpdateAudioState(!prefs.IsSoundMuted());

    if (shopManager && shopManager->shopButton) shopManager->shopButton->GetGameObject().SetActive(init);
}

const Template& GUIManager::Module(const std::string& name) const {
    auto found = UIModules.find(name);
    if (found == UIModules.end() || !found->second) throw KeyNotFoundError("no UI module \"" + name + "\"");
    return *found->second;
}

Button& GUIManager::CreateToggle(const std::string& module, void (GUIManager::*onClick)(), Ref<Button>& slot) {
    GameObject& object = GetScene().Instantiate(Module(module), &CanvasTransform());
    Button* button = object.GetComponent<Button>();
    if (!button) throw NullReferenceError("the UI module \"" + module + "\" has no Button at its root");
    button->onClick.AddListener([this, onClick] { (this->*onClick)(); });
    slot = button;
    return *button;
}

void GUIManager::SwitchToggle(Button& toggle, bool isOn) {
    Transform& t = toggle.GetTransform();
    Transform* on = t.Find("On");
    Transform* off = t.Find("Off");
    if (!on || !off)
        throw NullReferenceError("toggle \"" + toggle.GetGameObject().name + "\" needs children On and Off");
    on->GetGameObject().SetActive(isOn);
    off->GetGameObject().SetActive(!isOn);
}

void GUIManager::HapticToggle() {
    UpdateHapticState(!isHapticOn);
    if (audioManager) audioManager->PlaySfx("Button", 1, false);
}

void GUIManager::MuteToggle() {
    // The volume changes first: muting is silent, unmuting is heard.
    UpdateAudioState(!isAudioOn);
    if (audioManager) audioManager->PlaySfx("Button", 1, false);
    if (isHapticOn) Haptics::LightImpact();
}

void GUIManager::UpdateHapticState(bool isActive) {
    SwitchToggle(*hapticButton, isActive);
    isHapticOn = isActive;
    if (gameplayManager) gameplayManager->isHapticsEnabled = isActive;
    PlayerPreferences::Instance().SaveHapticState(!isActive);
}

void GUIManager::UpdateAudioState(bool isActive) {
    SwitchToggle(*muteButton, isActive);
    isAudioOn = isActive;
    AudioListener::SetVolume(isActive ? 1.0f : 0.0f);
    PlayerPreferences::Instance().SaveSoundState(!isActive);
}

// --- pop-up, transition overlay, tap hint -----------------------------------------------------

void GUIManager::PopUp(const std::string& setUpperTitle, const std::string& setHeader, const std::string& setInfoText,
                       int setPriceText, Action setPositiveButton, Action setNegativeButton,
                       const std::string& setPositiveButtonText, const std::string& setNegativeButtonText,
                       const std::string& desiredPositiveButtonSound) {
    // An open dialog is filled again; otherwise a new one opens.
    if (!activePopUp) activePopUp = &GetScene().Instantiate(Module("UIPopUp"), &CanvasTransform());
    PopUpController* dialog = activePopUp->GetComponent<PopUpController>();
    if (!dialog) throw NullReferenceError("the UI module \"UIPopUp\" has no PopUpController at its root");
    dialog->UpdatePopUp(setUpperTitle, setHeader, setInfoText, setPriceText, std::move(setPositiveButton),
                        std::move(setNegativeButton), setPositiveButtonText, setNegativeButtonText,
                        desiredPositiveButtonSound);
}

void GUIManager::PopUpClose() {
    GameObject* open = activePopUp.TryGet();
    if (!open) return;
    // As if the player pressed "NO": every listener of the negative button runs, and the dialog closes.
    if (PopUpController* dialog = open->GetComponent<PopUpController>()) dialog->negativeButton->onClick.Invoke();
    activePopUp.Reset();
}

void GUIManager::UITransition(Action callThisAfter, const std::string& worldName, const std::string& levelNo) {
    // Made at the top of the scene; the overlay puts itself under the canvas and ends by itself.
    GameObject& overlay = GetScene().Instantiate(Module("UITransition"));
    ::UITransition* transition = overlay.GetComponent<::UITransition>();
    if (!transition) throw NullReferenceError("the UI module \"UITransition\" has no UITransition at its root");
    const auto given = [](const std::string& text) {
        return text.empty() ? std::nullopt : std::optional<std::string>(text);
    };
    transition->TransitionStart(CanvasTransform(), TransitionDuration, std::move(callThisAfter), given(worldName),
                                given(levelNo));
}

void GUIManager::InitTapTap() {
    if (tapTapObj) return;
    tapTapObj = &GetScene().Instantiate(Module("TapTap"), &CanvasTransform());
}

void GUIManager::KillTapTap() {
    if (GameObject* hint = tapTapObj.TryGet()) GetScene().Destroy(*hint);
    tapTapObj.Reset();
}

// --- shop relays ------------------------------------------------------------------------------
// Each reaches the shop screen that the shop manager has open, and nothing when none is.

namespace {
ShopUIController* OpenShopScreen(const ShopManager* shop) {
    return shop ? shop->activeUiController.TryGet() : nullptr;
}
} // namespace

void GUIManager::UpdateShop() {
    if (ShopUIController* shop = OpenShopScreen(shopManager)) shop->OpenShop(shop->activeTab, true);
}

void GUIManager::UpdateSingleShopCell(const ShopItem& item) {
    if (ShopUIController* shop = OpenShopScreen(shopManager)) shop->UpdateCell(item);
}

void GUIManager::TriggerShopCellNegativity(const ShopItem& item) {
    if (ShopUIController* shop = OpenShopScreen(shopManager)) shop->TriggerCellNegativity(item);
}

// --- player -----------------------------------------------------------------------------------

void GUIManager::SetPlayer(Transform* player) {
    _playerTransform = player ? Ref<GameObject>(&player->GetGameObject()) : Ref<GameObject>();
}

void GUIManager::SetPlayerName(const std::string& name) {
    InputField* input = enterPlayerName->GetComponent<InputField>();
    if (!input) throw NullReferenceError("the player-name input has no InputField");
    input->SetText(name);
}

// --- offer results ----------------------------------------------------------------------------

void GUIManager::RewardedAdCompleted(RewardedContext context, bool isWin) {
    float delay = AdCompletedDelay;
    if (context == RewardedContext::MultiplyCoin) {
        endLevelUi->RunMultiplyCoinAnimation();
        // Coins flying to the counter get time to land before the menu returns.
        delay = gameplayManager->numCoins == 0 ? AdCompletedDelay : MultiplyCoinDelay;
    }
    EndLevelAfterOffer(delay, isWin, context != RewardedContext::ClaimItem);
}

void GUIManager::InterstitialAdCompleted(bool isWin) {
    EndLevelAfterOffer(AdCompletedDelay, isWin, true);
}

void GUIManager::EndLevelAfterOffer(float delay, bool isWin, bool increaseUnlockProgress) {
    animManager->CallAfter(
        [this, isWin, increaseUnlockProgress] {
            // The result is recorded first, so that the main menu's level boxes show the
            // level the next tap plays; the next level is built a frame later either way.
            LevelManager& levels = *levelManager;
            if (isWin)
                levels.OnLevelSuccess(increaseUnlockProgress);
            else
                levels.OnLevelFail();
            endLevelUi->EndCurrentLevel();
        },
        delay);
}

// --- HUD sections -----------------------------------------------------------------------------

void GUIManager::InitLevelsSection() {
    GameObject& section = *_levelsSectionUi;
    if (section.IsActiveSelf()) return;
    section.SetActive(true);

    // 1. The group of five that holds the current level, and the current box in it.
    const int level = _currentLevel;
    const int r = ((level % LevelCount) + LevelCount) % LevelCount;
    const int shifted = level - (r == 0 ? 1 : 0);
    const int base = LevelCount * static_cast<int>(std::floor(static_cast<double>(shifted) / LevelCount));
    const int pos = r == 0 ? LevelCount : r;

    // 2. The boxes: completed, current (pulsing) and next, with key marks from the current box on.
    int completed = 0;
    for (int i = 1; i <= LevelCount; ++i) {
        GameObject& box = Child(section, "LevelBox" + std::to_string(i));
        Image& image = ChildComponent<Image>(section, box.name);
        Text* label = box.GetComponentInChildren<Text>(true);
        if (!label) throw NullReferenceError("level box \"" + box.name + "\" has no number label");
        // Counted wide: the group of the last level a store can hold reaches past it.
        const long long number = static_cast<long long>(base) + i;
        label->SetText(std::to_string(number));
        Fade(image, 1, LevelsAnimDuration);
        Fade(*label, 1, LevelsAnimDuration);

        Transform& t = box.GetTransform();
        Tweens::Rewind(t);
        Tweens::Kill(t);
        t.SetLocalScale(glm::vec3(1.0f));
        if (number < level) {
            image.sprite = _levelCompletedSprite;
            t.SetLocalScale(glm::vec3(CompletedBoxScale));
            ++completed;
        } else if (number > level) {
            image.sprite = _levelNextSprite;
        } else {
            image.sprite = _levelCurrentSprite;
            Tweens::Scale(t, CurrentBoxPulseScale, BoxPulseDuration).SetLoops(-1, LoopType::Yoyo);
        }

        if (KeysLevelsActive && i % KeyLevelsDivider == 0 && i >= pos && i != LevelCount)
            Fade(ChildComponent<Image>(section, "Level" + std::to_string(i) + "KeyIcon"), 1, LevelsAnimDuration);
    }

    // 3. The boss mark on the fifth box, pulsing when the boss level is the current one.
    if (BossLevelActive) {
        Image& skull = ChildComponent<Image>(section, "Level5SkullIcon");
        if (r == 0) Tweens::Scale(skull.GetTransform(), SkullPulseScale, BoxPulseDuration).SetLoops(-1, LoopType::Yoyo);
        Fade(skull, 1, LevelsAnimDuration);
    }

    // 4. The progress toward the chest.
    Slider& progress = ChildComponent<Slider>(section, "LevelProgress");
    progress.SetValue(static_cast<float>(completed) * SliderPerCompletedLevel);

    // 5. The shine turns for as long as the menu shows.
    Image& shine = ChildComponent<Image>(section, "ShineEffect");
    Tweens::Rotate(shine.GetTransform(), glm::vec3(0, 0, -360), ShineTurnDuration, RotateMode::FastBeyond360)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Restart);

    // 6. The state becomes MainMenu once the shine has faded in.
    _isTransition = true;
    BeginTransition(Fade(shine, 1, LevelsAnimDuration).OnComplete([this] { EndTransition(); }));

    // 7. The chest, then the progress bar grows in.
    Ref<Slider> bar(&progress);
    Fade(ChildComponent<Image>(section, "ChestIcon"), 1, LevelsAnimDuration / 2).OnComplete([bar] {
        if (Slider* s = bar.TryGet()) Tweens::Scale(s->GetTransform(), 1.0f, LevelsAnimDuration / 2);
    });
}

void GUIManager::KillLevelsSection() {
    GameObject& section = *_levelsSectionUi;
    if (!section.IsActiveSelf()) return;
    const float duration = LevelsAnimDuration / 2;

    // 1. The boss mark; its end also hides the controls hint.
    Image& skull = ChildComponent<Image>(section, "Level5SkullIcon");
    Transform* skullTransform = &skull.GetTransform();
    Fade(skull, 0, duration).OnComplete([this, skullTransform] {
        Tweens::Rewind(*skullTransform);
        Tweens::Kill(*skullTransform);
        if (GameObject* controls = _controllerUi.TryGet()) controls->SetActive(false);
    });

    // 2. The shine stops turning once it is out.
    Image& shine = ChildComponent<Image>(section, "ShineEffect");
    Transform* shineTransform = &shine.GetTransform();
    Fade(shine, 0, duration).OnComplete([shineTransform] { Tweens::Kill(*shineTransform); });

    // 3. Key marks and boxes.
    for (int i = 1; i <= LevelCount; ++i) {
        if (i < LevelCount) Fade(ChildComponent<Image>(section, "Level" + std::to_string(i) + "KeyIcon"), 0, duration);
        GameObject& box = Child(section, "LevelBox" + std::to_string(i));
        Fade(ChildComponent<Image>(section, box.name), 0, duration);
        if (Text* label = box.GetComponentInChildren<Text>(true)) Fade(*label, 0, duration);
    }

    // 4. The progress bar shrinks away.
    Tweens::Scale(ChildComponent<Slider>(section, "LevelProgress").GetTransform(), 0.0f, duration / 2);

    // 5. The chest goes last and hides the section.
    Ref<GameObject> sectionRef(&section);
    Fade(ChildComponent<Image>(section, "ChestIcon"), 0, duration).OnComplete([this, sectionRef] {
        if (GameObject* s = sectionRef.TryGet()) GuiActiveState(false, *s);
    });
}

void GUIManager::InitLevelProgressSection() {
    GameObject& section = *_levelProgressSectionUi;
    if (section.IsActiveSelf()) return;
    section.SetActive(true);
    // This game shows no level progress: the in-game state holds at once.
    if (GameType == ::GameType::None) {
        ChangeState(UIState::InGame);
        _isTransition = false;
    }
}

void GUIManager::KillLevelProgressSection() {
    GameObject& section = *_levelProgressSectionUi;
    if (!section.IsActiveSelf()) return;
    Ref<GameObject> sectionRef(&section);
    std::vector<Text*> labels;
    section.GetComponentsInChildren<Text>(labels, true);
    for (Text* label : labels)
        Fade(*label, 0, UiNotSpecificAnimDuration).OnComplete([this, sectionRef] {
            if (GameObject* s = sectionRef.TryGet()) GuiActiveState(false, *s);
        });
    std::vector<Image*> images;
    section.GetComponentsInChildren<Image>(images, true);
    for (Image* image : images)
        Fade(*image, 0, UiNotSpecificAnimDuration);
}

void GUIManager::InitControlsSection() {
    GameObject& section = *_controllerUi;
    if (section.IsActiveSelf()) return;
    section.SetActive(true);
    if (ControllerType != ::ControllerType::DragFourWays) return;

    // A finger tracing a figure of eight, at the depth it has.
    Image& finger = ChildComponent<Image>(section, "Finger");
    Transform& t = finger.GetTransform();
    const float z = t.GetLocalPosition().z;
    t.SetLocalPosition(glm::vec3(140, -90, z));
    t.SetLocalScale(glm::vec3(FingerScale));
    std::vector<glm::vec3> path{{-10, 5, z}, {-50, -40, z}, {-10, -90, z}, {140, 5, z}, {185, -40, z}, {140, -90, z}};
    Tweens::LocalPath(t, std::move(path), FingerLoopDuration, PathType::CatmullRom, FingerPathResolution)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Restart)
        .SetId(DragFourWaysAnimId);
    Fade(finger, 1, ControlSectionFadeInDuration);
    Fade(ChildComponent<Image>(section, "Infinity"), 1, ControlSectionFadeInDuration);
}

void GUIManager::KillControlsSection() {
    GameObject& section = *_controllerUi;
    if (!section.IsActiveSelf()) return;
    Fade(ChildComponent<Image>(section, "Infinity"), 0, KillControlsFadeDuration);
    Fade(ChildComponent<Text>(section, "Text"), 0, KillControlsFadeDuration);
    Fade(ChildComponent<Image>(section, "Area"), 0, KillControlsFadeDuration);
    Fade(ChildComponent<Image>(section, "Arrow"), 0, KillControlsFadeDuration);
    Ref<GameObject> sectionRef(&section);
    Fade(ChildComponent<Image>(section, "Finger"), 0, KillControlsFadeDuration).OnComplete([this, sectionRef] {
        KillObjAnimLoop(DragFourWaysAnimId);
        if (GameObject* s = sectionRef.TryGet()) GuiActiveState(false, *s);
    });
}

void GUIManager::KillObjAnimLoop(const std::string& animName) {
    Tweens::Restart(animName);
    Tweens::Kill(animName);
}

void GUIManager::GuiActiveState(bool activeState, GameObject& guiName) {
    guiName.SetActive(activeState);
}

// --- coin counter -----------------------------------------------------------------------------

void GUIManager::InitCollectibleSection() {
    GameObject& section = *_collectibleUi;
    if (section.IsActiveSelf()) return;
    section.SetActive(true);
    Fade(*_collectibleUiBg, 1, UiNotSpecificAnimDuration);
    Fade(*_collectibleUiIcon, 1, UiNotSpecificAnimDuration);
    Fade(*_collectibleUiText, 1, UiNotSpecificAnimDuration);
}

void GUIManager::KillCollectibleSection() {
    GameObject& section = *_collectibleUi;
    if (!section.IsActiveSelf()) return;
    Fade(*_collectibleUiBg, 0, UiNotSpecificAnimDuration);
    Fade(*_collectibleUiIcon, 0, UiNotSpecificAnimDuration);
    Ref<GameObject> sectionRef(&section);
    Fade(*_collectibleUiText, 0, UiNotSpecificAnimDuration).OnComplete([sectionRef] {
        if (GameObject* s = sectionRef.TryGet()) s->SetActive(false);
    });
}

void GUIManager::UpdateCoinText(int amount) {
    if (!_collectibleUi->IsActiveSelf()) return;
    Text& label = *_collectibleUiText;
    // A running count jumps to its end before the new total is written.
    Tweens::Complete(label);
    label.SetText(NumberFormat::Plain(amount));
}

void GUIManager::AddCollectibleToUI(int amountToAdd, float iconSpreadFactor, float animSpeedMultiplier,
                                    bool /*textActive*/, bool centerPlayer, glm::vec3 fromPosition,
                                    int floatingIconAmount, bool skipFirstStep) {
    Text& label = *_collectibleUiText;
    if (label.GetText().empty()) label.SetText("0");

    // 1. Where the coins come from: the player's point on the screen, raised a little.
    glm::vec3 origin = fromPosition;
    if (centerPlayer) {
        const GameObject* player = _playerTransform.TryGet();
        origin = ScreenPointOf(player ? player->GetTransform().GetPosition() : glm::vec3(0.0f));
    }
    origin.y += CoinOriginRise;

    if (floatingIconAmount >= 1 && audioManager) audioManager->PlaySfx("CoinCollect", 1, false);

    // 2. The counter counts the whole amount, whatever the number of icons.
    Tweens::Complete(label);
    const int from = ParseWhole(label.GetText());
    const int to = from + amountToAdd;
    const float countTime = (AddCollectibleAnimDuration / 2) / animSpeedMultiplier;
    Text* counter = &label;
    Tweens::To([from] { return static_cast<float>(from); },
               [counter](float v) { counter->SetText(NumberFormat::Plain(std::lround(v))); }, static_cast<float>(to),
               countTime)
        .SetDelay(countTime)
        .SetTarget(label);

    // 3. The icons.
    for (int i = 0; i < floatingIconAmount; ++i)
        FlyIcon(origin, iconSpreadFactor, animSpeedMultiplier, skipFirstStep, floatingIconAmount);
}

void GUIManager::FlyIcon(const glm::vec3& origin, float spread, float speed, bool skipFirstStep, int iconCount) {
    Image& icon = *_collectibleUiIcon;
    const glm::vec3 target = icon.GetTransform().GetPosition();
    GameObject& copy = CopyImage(icon, CanvasTransform());
    Transform* t = &copy.GetTransform();
    t->SetPosition(origin);
    t->SetLocalScale(t->GetLocalScale() * FlyingIconStartScale);

    Random& random = GetScene().GetRandom();
    const float dx = random.Range(-spread, spread);
    const float dy = random.Range(-spread, spread);
    const float flight = random.Range(FlyingIconMinTime, FlyingIconMaxTime) / speed;
    const float spreadTime = skipFirstStep ? 0.0f : flight;
    const float pause = skipFirstStep ? 0.0f : flight / 10;

    // First the icon spreads out from the origin, then it flies to the counter.
    Tweens::Scale(*t, FlyingIconScale, spreadTime).SetEase(Ease::Linear);
    Tweens::Move(*t, glm::vec3(origin.x + dx, origin.y + dy, origin.z), spreadTime)
        .SetEase(Ease::Linear)
        .OnComplete([this, t, target, flight, pause, iconCount] {
            Tweens::Move(*t, target, flight).SetEase(Ease::Linear).SetDelay(pause).OnComplete([this, t, iconCount] {
                if (iconCount > 1 && audioManager) audioManager->PlaySfx("CoinCollect", 1, false);
                CollectibleUpdatedAnim();
                GetScene().Destroy(t->GetGameObject());
            });
        });
}

void GUIManager::CollectibleUpdatedAnim() {
    for (Transform* t : {&_collectibleUiBg->GetTransform(), &_collectibleUiIcon->GetTransform()}) {
        Tweens::Complete(*t);
        const glm::vec3 own = t->GetLocalScale();
        Tweens::Scale(*t, own, CounterBumpDuration).From(glm::vec3(CounterBumpScale));
    }
}

// --- floating amount --------------------------------------------------------------------------

void GUIManager::AddFloatingText(float amountToAdd, float textAnimDuration, glm::vec3 textStartPos) {
    Text& label = ChildComponent<Text>(*_collectibleUi, "CollectedAmountText");
    Transform& t = label.GetTransform();
    int total = 0;
    if (!_floatingTextOnGoing) {
        timedCalls.Invoke(FLOATING_TEXT_COMPLETE, FloatingTextLife);
        Tweens::Complete(t);
        Tweens::Complete(label);
        Tweens::Scale(t, t.GetLocalScale(), CounterBumpDuration).From(glm::vec3(FloatingTextBumpScale));
        glm::vec3 p = ScreenPointOf(textStartPos);
        p.x += FloatingTextOffsetX;
        t.SetPosition(glm::vec3(p.x, p.y, t.GetPosition().z));
        Sequence intro = Tweens::NewSequence();
        intro.Append(Tweens::MoveY(t, p.y + FloatingTextRise, textAnimDuration));
        intro.Join(Fade(label, 1, textAnimDuration));
        intro.SetId("FloatIntro");
        _floatingTextOnGoing = true;
        total = static_cast<int>(std::lround(amountToAdd));
    } else {
        // The amount grows and the text stays 1.75 s after this latest call.
        timedCalls.CancelInvoke(FLOATING_TEXT_COMPLETE);
        timedCalls.Invoke(FLOATING_TEXT_COMPLETE, FloatingTextLife);
        Tweens::Complete(t);
        Tweens::Complete(label);
        Tweens::Scale(t, t.GetLocalScale(), CounterBumpDuration).From(glm::vec3(FloatingTextBumpScale));
        total = static_cast<int>(std::lround(static_cast<float>(ParseWhole(label.GetText())) + amountToAdd));
    }
    label.SetText(SignedText(total));
}

void GUIManager::FloatingTextComplete() {
    Text& label = ChildComponent<Text>(*_collectibleUi, "CollectedAmountText");
    Transform& t = label.GetTransform();
    Sequence outro = Tweens::NewSequence();
    outro.Append(Fade(label, 0, FloatingTextOutroDuration));
    outro.Join(Tweens::MoveY(t, t.GetPosition().y + FloatingTextRise, FloatingTextOutroDuration));
    outro.SetId("FloatOutro");
    outro.OnComplete([this] { _floatingTextOnGoing = false; });
}

// --- pop text ---------------------------------------------------------------------------------

void GUIManager::PopText(const std::optional<std::string>& popText, bool repeatAnim, const std::string& textColor) {
    Text& label = *popupText;
    Transform& t = label.GetTransform();
    const std::string text =
        popText
            ? *popText
            : SuccessTexts[static_cast<size_t>(GetScene().GetRandom().Range(0, static_cast<int>(SuccessTexts.size())))];

    glm::vec4 colour;
    HtmlColor::TryParse(textColor, colour);
    const float alpha = label.GetAlpha();
    label.SetColor(colour);
    label.SetText(text);

    if (repeatAnim) {
        // A fixed show of its own: in, a hold, out.
        Tweens::Kill(PopTextSeqId);
        label.SetAlpha(0);
        Sequence show = Tweens::NewSequence();
        show.Append(
            Tweens::Scale(t, 1.0f, PopTextInDuration).From(glm::vec3(PopTextStartScale)).SetEase(Ease::InOutCubic));
        show.Join(Fade(label, 1, PopTextInDuration).SetEase(Ease::InOutCubic));
        show.Append(Fade(label, 1, PopTextHoldDuration));
        show.SetId(PopTextSeqId);
        // The sequence ends with the label, so its closing never reaches a label that is gone.
        show.SetTarget(label);
        Text* shown = &label;
        show.OnComplete([shown] {
            Fade(*shown, 0, PopTextOutDuration);
            Tweens::Scale(shown->GetTransform(), 0.0f, PopTextOutDuration);
        });
        return;
    }

    if (!_popTextOnGoing) {
        label.SetAlpha(0);
        Tweens::Scale(t, 1.0f, PopTextInDuration).From(glm::vec3(PopTextStartScale)).SetEase(Ease::InOutCubic);
        Fade(label, 1, PopTextInDuration).SetEase(Ease::InOutCubic);
        _popTextOnGoing = true;
    } else {
        // Already showing: it keeps its look and only stays longer.
        label.SetAlpha(alpha);
    }
    timedCalls.CancelInvoke(KILL_POP_TEXT);
    timedCalls.Invoke(KILL_POP_TEXT, _popTextDuration);
}

void GUIManager::KillPopText() {
    Text& label = *popupText;
    Fade(label, 0, PopTextOutDuration);
    Tweens::Scale(label.GetTransform(), 0.0f, PopTextOutDuration);
    _popTextOnGoing = false;
}

// --- dim panel --------------------------------------------------------------------------------

GUIManager::Action GUIManager::DoDimBg(Action doOnComplete) {
    GameObject& panel = *_dimBgPanel;
    if (panel.IsActiveSelf()) return {};
    panel.SetActive(true);
    Image* image = panel.GetComponent<Image>();
    if (!image) throw NullReferenceError("\"" + panel.name + "\" has no Image");
    Fade(*image, DimAmount, DimDuration).OnComplete([doOnComplete] {
        if (doOnComplete) doOnComplete();
    });
    return {};
}

void GUIManager::KillDimBg() {
    GameObject& panel = *_dimBgPanel;
    if (!panel.IsActiveSelf()) return;
    Image* image = panel.GetComponent<Image>();
    if (!image) throw NullReferenceError("\"" + panel.name + "\" has no Image");
    Ref<GameObject> panelRef(&panel);
    Fade(*image, 0, DimDuration).OnComplete([panelRef] {
        if (GameObject* p = panelRef.TryGet()) p->SetActive(false);
    });
}

// --- helpers ----------------------------------------------------------------------------------

Transform& GUIManager::CanvasTransform() const {
    return GetTransform();
}

GameObject& GUIManager::Child(GameObject& parent, const std::string& name) const {
    Transform* t = Canvas::FindDeep(parent.GetTransform(), name);
    if (!t) throw NullReferenceError("\"" + parent.name + "\" has no object \"" + name + "\"");
    return t->GetGameObject();
}

template <class T> T& GUIManager::ChildComponent(GameObject& parent, const std::string& name) const {
    GameObject& child = Child(parent, name);
    T* c = child.GetComponent<T>();
    if (!c) throw NullReferenceError("\"" + name + "\" lacks the component the UI needs");
    return *c;
}

Camera* GUIManager::MainCamera() {
    if (!_mainCamera)
        if (GameObject* camera = GetScene().FindWithTag("MainCamera")) _mainCamera = camera;
    return _mainCamera ? _mainCamera->GetComponent<Camera>() : nullptr;
}

glm::vec3 GUIManager::ScreenPointOf(const glm::vec3& world) {
    Camera* camera = MainCamera();
    if (!camera) throw NullReferenceError("no camera tagged \"MainCamera\" to place UI by world positions");
    const glm::vec3 p = camera->WorldToScreenPoint(world);
    // The canvas is flat: the distance from the camera has no meaning on it.
    return glm::vec3(p.x, p.y, 0.0f);
}

int GUIManager::ParseWhole(const std::string& text) {
    std::string_view digits(text);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        throw InvalidDataError("\"" + text + "\" is not a whole number of coins");
    return value;
}
