// The UI manager's engine hooks, its state changes with the end screen, the shop relays, the
// player, and the offer results it hands to the level's flow. Its other sections have their own sources:
// GUIMainMenuModules, GUIOverlays (pop-up, transition overlay, tap hint), GUIHudSections and GUICoinCounter.
#include "ui/GUIManager.h"

#include "audio/AudioManager.h"
#include "core/AnimationManager.h"
#include "core/GameplayManager.h"
#include "core/ResourceLoader.h"
#include "core/RootManager.h"
#include "economy/PlayerPreferences.h"
#include "economy/ShopManager.h"
#include "platform/camera/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/window/Screen.h"
#include "ui/EndLevelUIController.h"
#include "ui/GUIManagerParts.h"
#include <charconv>
#include <nlohmann/json.hpp>

namespace {
// Takes the canvas through its UI states. Awake sets up the display and collects the scene
// objects, then Start subscribes to the shop and enters the main menu. SetUIState clears the old
// screen's sections at once and builds the new ones immediately or after a delay, but drops
// requests while _isTransition is set. Update is the fallback that ends a transition whose fade is
// gone or overdue. The remaining methods pass shop news, player data and offer results on to the
// objects that handle them.
constexpr int TARGET_FRAME_RATE = 60;
constexpr int RESOLUTION_WIDTH = 720;
} // namespace

// Both names are bound to their methods in the constructor, so the bindings exist before Awake or
// Start runs.
GUIManager::GUIManager() {
    timedCalls.Register(gui::FLOATING_TEXT_COMPLETE, [this] { FloatingTextComplete(); });
    timedCalls.Register(gui::KILL_POP_TEXT, [this] { KillPopText(); });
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
    // Keeps the screen's aspect ratio at the fixed width: 1080 by 1920 gives 1920 / 1080 * 720 =
    // 1280. The division is done in floats because in integers 1920 / 1080 would be 1 and the
    // height 720. The size has to be read before SetResolution changes it.
    const int height = static_cast<int>(static_cast<float>(Screen::Height()) / static_cast<float>(Screen::Width()) *
                                        static_cast<float>(RESOLUTION_WIDTH));
    Screen::SetResolution(RESOLUTION_WIDTH, height, true, TARGET_FRAME_RATE);

    // The canvas's objects, the main camera and the level sprites.
    Transform& canvas = GetTransform();
    _safeArea = &Child(GetGameObject(), "SafeArea");
    // A missing camera is accepted here, because MainCamera looks for it again when it is needed.
    if (GameObject* camera = GetScene().FindWithTag("MainCamera")) _mainCamera = camera;
    _levelCompletedSprite = ResourceLoader::LoadAsset<Sprite>("Canvas/levelCompleted");
    _levelNextSprite = ResourceLoader::LoadAsset<Sprite>("Canvas/levelNext");
    _levelCurrentSprite = ResourceLoader::LoadAsset<Sprite>("Canvas/levelCurrent");
    // Child throws when a section is missing, so a wrongly named object stops the wake-up here
    // instead of showing up later as an empty reference.
    GameObject& safeArea = *_safeArea;
    _dimBgPanel = &Child(safeArea, DimObjBgName);
    _controllerUi = &Child(safeArea, ControllerUiObjName);
    _levelsSectionUi = &Child(safeArea, LevelsSectionObjName);
    _levelProgressSectionUi = &Child(safeArea, LevelProgressSectionObjName);
    // Unlike the sections around it, the slider may be absent; the reference then stays empty.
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

// The order matters: the managers come first because the shop subscription and the menu use them,
// and the modules are loaded before SetUIState because the main menu creates its toggles from
// those templates within that call.
void GUIManager::Start() {
    LoadManagers();
    if (shopManager) {
        // Remembers which shop was subscribed to, so that OnDestroy removes the listener from that
        // same shop even if shopManager has changed by then.
        listenedShop = Ref<ShopManager>(shopManager);
        shopListener = shopManager->changed.AddListener([this](const ShopChange& change) { OnShopChanged(change); });
    }
    LoadModules();
    SetUIState(UIState::MainMenu);
    UpdateCoinText(PlayerPreferences::Instance().GetCoins());
}

// The listener captures this, so it must not outlive the manager. When no shop was subscribed to,
// or it is already gone, TryGet gives null and there is nothing to remove.
void GUIManager::OnDestroy() {
    if (ShopManager* shop = listenedShop.TryGet()) shop->changed.RemoveListener(shopListener);
}

// Other kinds of change concern the shop's cells and leave the balance alone.
void GUIManager::OnShopChanged(const ShopChange& change) {
    if (change.kind == ShopChange::Kind::Coins) UpdateCoinText(change.coins);
}

void GUIManager::Update() {
    // The main menu's transition ends with the shine's fade. Should that fade be killed, or the
    // work that started it fail half-way, end it here, since otherwise every later state change
    // and every start would be dropped for ever; but say so, as it is a fault, never the way a
    // transition normally ends.
    if (!_isTransition) return;
    const bool fadeGone = !transitionFade.IsActive();
    // An active fade is left to run until the deadline. A fade that is no longer active ends the
    // transition straight away, whatever the time.
    if (!fadeGone && GetScene().Clock().time < transitionDeadline) return;
    // Ending it before the report clears _isTransition, so the next Update returns early and the
    // same transition is not reported again.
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
    // The braces fill LevelOutcome by position. Two neighbouring values of the same type, such as
    // the two texts, would swap without a compile error if the order changed.
    SetUIState(uiState, delayBeforeTransition,
               LevelOutcome{collectedCoinAmount, multiplierAmount, rewardedLoseText, interstitialLoseText,
                            usingRewardSlider, usingFillObject, fillPercentStart, fillPercentEnd,
                            std::move(fillObject)});
}

// A state change has two halves: the old sections are removed inside the switch, while the new
// ones are built by the deferred action. A request during a transition returns before either half,
// so nothing is touched. For the main menu, guiActiveState is not set here; EndTransition does
// that.
void GUIManager::SetUIState(UIState uiState, bool delayBeforeTransition, const LevelOutcome& outcome) {
    if (_isTransition) return;
    _currentLevel = PlayerPreferences::Instance().GetLevel();

    Action deferred;
    switch (uiState) {
    case UIState::MainMenu:
        if (audioManager) audioManager->OnMainMenu();
        KillLevelProgressSection();
        KillEndLevelUI();
        // Captures only this, so the work reads the manager's fields as they are when it runs,
        // which may be after the delay.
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
        // The end screen is made at once, even when a delay is asked for. The outcome is therefore
        // used while the caller's reference is still valid and need not be copied into an action.
        EndLevelUI(uiState == UIState::FailLevel ? EndScreen::Fail : EndScreen::Success, outcome);
        break;
    default:
        // Preload ends up here as well: it is the starting value of guiActiveState, not a state
        // that can be requested.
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

// Runs the building half of a state change, both for the immediate and the delayed path, so that a
// failure is handled the same way in each.
void GUIManager::RunDeferred(const Action& work) {
    try {
        work();
    } catch (...) {
        // A section that failed after starting the transition must not leave it running.
        if (_isTransition && !transitionFade.IsActive()) EndTransition();
        // The error still reaches the caller. If the fade is already running, the transition is
        // left in place, and Update ends it at the deadline at the latest.
        throw;
    }
}

// The timeout is LevelsAnimDuration plus half a second, 0.25 + 0.5 = 0.75. A transition begun at
// clock time 10 is therefore ended by Update from 10.75 on, if it is still running.
void GUIManager::BeginTransition(const Tween& shineFade) {
    transitionFade = shineFade;
    transitionDeadline = GetScene().Clock().time + TransitionTimeout;
}

// Clears the flag so that SetUIState accepts requests again, and lets go of the old fade so it
// cannot be mistaken for that of the next transition. The target state is fixed, as this serves
// only the main menu's transition.
void GUIManager::EndTransition() {
    _isTransition = false;
    transitionFade = Tween();
    ChangeState(UIState::MainMenu);
}

void GUIManager::ChangeState(UIState to) {
    // Setting the state that is already active leaves no trace event, so the trace holds real
    // changes only.
    if (to == guiActiveState) return;
    // Traced before the assignment, because the event reads the old state from guiActiveState.
    GetScene().GetTrace().Event("ui_state", {{"from", UIStateName(guiActiveState)}, {"to", UIStateName(to)}});
    guiActiveState = to;
}

// Bypasses the _isTransition check and neither builds nor removes sections; only the two state
// values change.
void GUIManager::UIStateOverride(UIState uistate, GameState gamestate) {
    gameplayManager->SetGameState(gamestate);
    ChangeState(uistate);
}

void GUIManager::EndLevelUI(EndScreen screenType, const LevelOutcome& outcome) {
    // The state changes before the template is checked, so it is correct even when no screen is
    // made.
    ChangeState(screenType == EndScreen::Fail ? UIState::FailLevel : UIState::SuccessLevel);
    // Until the end screen's template is set on the canvas there is no screen to show.
    if (!endLevelUIPrefab) return;
    GameObject& screen = GetScene().Instantiate(*endLevelUIPrefab, &CanvasTransform());
    EndLevelUIController* controller = screen.GetComponent<EndLevelUIController>();
    if (!controller) throw NullReferenceError("the end screen template has no EndLevelUIController at its root");
    // Stored before the screen is initialised, so KillEndLevelUI can find and remove it even if
    // InitEndLevelUI throws.
    endLevelUi = controller;
    controller->InitEndLevelUI(screenType, outcome);
}

// Can be called with no screen open, as the main menu and in-game changes do: TryGet then gives
// null and only the reference is reset.
void GUIManager::KillEndLevelUI() {
    if (EndLevelUIController* screen = endLevelUi.TryGet()) GetScene().Destroy(screen->GetGameObject());
    endLevelUi.Reset();
}

// --- shop relays ------------------------------------------------------------------------------
// Each is a change the shop announces; the open shop screen, when there is one, shows it.

void GUIManager::UpdateShop() {
    if (shopManager) shopManager->changed.Invoke(ShopChange());
}

void GUIManager::UpdateSingleShopCell(const ShopItem& item) {
    // This manager listens to the same signal and so hears its own call; OnShopChanged ignores it
    // because the kind is not Coins.
    if (shopManager) shopManager->changed.Invoke(ShopChange::Of(ShopChange::Kind::Item, item));
}

void GUIManager::TriggerShopCellNegativity(const ShopItem& item) {
    if (shopManager) shopManager->changed.Invoke(ShopChange::Of(ShopChange::Kind::Refused, item));
}

// --- player -----------------------------------------------------------------------------------

void GUIManager::SetPlayer(Transform* player) {
    // A null player clears the reference.
    _playerTransform = player ? Ref<GameObject>(&player->GetGameObject()) : Ref<GameObject>();
}

void GUIManager::SetPlayerName(const std::string& name) {
    InputField* input = enterPlayerName->GetComponent<InputField>();
    if (!input) throw NullReferenceError("the player-name input has no InputField");
    input->SetText(name);
}

// --- offer results ----------------------------------------------------------------------------

void GUIManager::RewardedAdCompleted(RewardedContext context, bool isWin) {
    gameplayManager->EndFlow().OfferCompleted(context, isWin);
}

void GUIManager::InterstitialAdCompleted(bool isWin) {
    gameplayManager->EndFlow().PlainExitCompleted(isWin);
}

// --- helpers ----------------------------------------------------------------------------------

Transform& GUIManager::CanvasTransform() const {
    return GetTransform();
}

// Returns a reference, so callers need no null check: a missing object throws with both names in
// the message.
GameObject& GUIManager::Child(GameObject& parent, const std::string& name) const {
    Transform* t = Canvas::FindDeep(parent.GetTransform(), name);
    if (!t) throw NullReferenceError("\"" + parent.name + "\" has no object \"" + name + "\"");
    return t->GetGameObject();
}

// Searches by tag again whenever the stored reference is empty, so a camera that appears after
// Awake is still found. The result can be null, which ScreenPointOf turns into an error.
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

// Accepts only text that is a number from start to end: "25" and "+25" give 25, while "12a", an
// empty text, a lone "+" and a value too large for int throw.
int GUIManager::ParseWhole(const std::string& text) {
    std::string_view digits(text);
    // from_chars accepts a leading minus but no plus, so the plus is removed first.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The end check catches trailing characters: for "12a" from_chars succeeds with 12 but stops
    // at the "a", short of the end.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        throw InvalidDataError("\"" + text + "\" is not a whole number of coins");
    return value;
}
