// The UI state machine: the main menu's 0.25 s transition and the requests it drops, the
// states that cannot be entered, the in-game and end-of-level states, the delayed variant,
// and a transition that must end even when its shine fade never completes.
#include "GuiFixture.h"
#include "core/GameplayManager.h"
#include "platform/core/GameError.h"
#include "ui/EndLevelUIController.h"

namespace {

// Drives the canvas through its UI states frame by frame and checks the active state, the
// transition flag, the sections shown and the traced ui_state events. Apart from the override
// test, which needs the gameplay manager of the whole main scene, the tests build the canvas alone
// and ask for states through SetUIState. The main menu is the state that has to be waited for: its
// sections come first and the state follows once the shine has faded in, while InGame and the end
// screens hold before the next frame. The stuck-transition suite reuses this fixture and breaks
// that wait in several ways.
class GUIManagerState : public GuiFixture {};

TEST_F(GUIManagerState, MainMenuHoldsOnlyOnceTheShineHasFadedIn) {
    Build();
    Frame(); // the canvas starts and enters the main menu
    EXPECT_EQ(gui->guiActiveState, UIState::Preload);
    EXPECT_TRUE(gui->_isTransition);
    // With the first frame this makes about 0.217 s, still short of the 0.25 s fade; the 0.1 s run
    // further down takes it to about 0.317 s, past the end.
    Run(0.2);
    EXPECT_EQ(gui->guiActiveState, UIState::Preload);
    EXPECT_TRUE(gui->_isTransition);
    Run(0.1);
    EXPECT_EQ(gui->guiActiveState, UIState::MainMenu);
    EXPECT_FALSE(gui->_isTransition);

    const auto changes = Events("ui_state");
    // The change is traced when the state takes hold and not when it is requested, so its time
    // must be at least 0.25 s. The small tolerance absorbs the rounding of summed frame times.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0]["from"], "Preload");
    EXPECT_EQ(changes[0]["to"], "MainMenu");
    EXPECT_GE(changes[0]["t"].get<double>(), 0.25 - 1e-6);
    // The menu's parts and the coin counter are up.
    EXPECT_TRUE(gui->LevelsSectionUi()->IsActiveSelf());
    EXPECT_TRUE(gui->ControllerUi()->IsActiveSelf());
    EXPECT_TRUE(gui->CollectibleUi()->IsActiveSelf());
    EXPECT_TRUE(gui->muteButton->GetGameObject().IsActiveSelf());
    EXPECT_TRUE(gui->hapticButton->GetGameObject().IsActiveSelf());
}

TEST_F(GUIManagerState, ARequestDuringTheTransitionIsDroppedWithoutATrace) {
    Build();
    Run(0.1);
    // The requests below are dropped only while this flag is set, so without it the test would
    // prove nothing.
    ASSERT_TRUE(gui->_isTransition);
    gui->SetUIState(UIState::InGame);
    gui->SetUIState(UIState::FailLevel);
    EXPECT_EQ(gui->guiActiveState, UIState::Preload);
    // This passes the end of the transition. A request that had been queued instead of dropped
    // would show up now as InGame or FailLevel.
    Run(0.3);
    EXPECT_EQ(gui->guiActiveState, UIState::MainMenu);
    EXPECT_TRUE(gui->LevelsSectionUi()->IsActiveSelf());
    EXPECT_EQ(Events("ui_state").size(), 1u);
    EXPECT_EQ(scene.ErrorCount(), 0);
    // Once it is over the same request is taken.
    gui->SetUIState(UIState::InGame);
    EXPECT_EQ(gui->guiActiveState, UIState::InGame);
}

TEST_F(GUIManagerState, PreloadAndLevelMenuCannotBeEntered) {
    Build();
    EnterMainMenu();
    for (UIState state : {UIState::Preload, UIState::LevelMenu}) {
        // Raising the saved level before each request makes the stored level stale, so the later
        // comparison holds only if SetUIState read the level again before refusing.
        PlayerPreferences::Instance().IncreaseLevel();
        try {
            gui->SetUIState(state);
            // Reached only when the call returns normally. It records the failure without leaving
            // the test, so the other state is still tried.
            ADD_FAILURE() << UIStateName(state) << " was accepted";
        } catch (const ArgumentOutOfRangeError& e) {
            // The message must carry both the argument's name and the state's numeric value.
            EXPECT_NE(std::string(e.what()).find("uiState"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(std::to_string(static_cast<int>(state))), std::string::npos)
                << e.what();
        }
        // The level was re-read before the refusal; nothing else changed.
        EXPECT_EQ(gui->_currentLevel, PlayerPreferences::Instance().GetLevel());
        EXPECT_EQ(gui->guiActiveState, UIState::MainMenu);
    }
}

TEST_F(GUIManagerState, InGameHoldsAtOnceAndTheMenuFadesAway) {
    Build();
    EnterMainMenu();
    gui->SetUIState(UIState::InGame);
    // No frame runs between the request and these checks, so the state, the flag and the hidden
    // toggles must all change inside the call itself.
    EXPECT_EQ(gui->guiActiveState, UIState::InGame);
    EXPECT_FALSE(gui->_isTransition);
    EXPECT_FALSE(gui->muteButton->GetGameObject().IsActiveSelf());
    EXPECT_FALSE(gui->hapticButton->GetGameObject().IsActiveSelf());
    EXPECT_TRUE(gui->LevelProgressSectionUi()->IsActiveSelf());
    // The controls hint goes with the skull's fade (0.125 s), the boxes with the chest's.
    Run(0.15);
    EXPECT_FALSE(gui->ControllerUi()->IsActiveSelf());
    // Together with the run above this is 0.35 s after the request, when the boxes must have
    // finished fading too.
    Run(0.2);
    EXPECT_FALSE(gui->LevelsSectionUi()->IsActiveSelf());
    EXPECT_TRUE(gui->CollectibleUi()->IsActiveSelf()) << "the coin counter stays for the whole game";
    const auto changes = Events("ui_state");
    // The first event is the launch, Preload to MainMenu; the second is the change made here.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1]["from"], "MainMenu");
    EXPECT_EQ(changes[1]["to"], "InGame");
}

// A test end screen that records what it was opened with.
std::shared_ptr<Template> EndScreenTemplate() {
    // The template has a controller but no children, so the tests read the values handed to the
    // controller and not anything drawn.
    return Template::FromJson(nlohmann::json::parse(R"({
        "name": "EndLevelUI",
        "components": [ { "type": "RectTransform" }, { "type": "EndLevelUIController" } ] })"),
                              "Tests/EndLevelUI");
}

TEST_F(GUIManagerState, EndScreensOpenAtOnceWithTheArgumentsAndCloseWithTheMainMenu) {
    Build();
    gui->endLevelUIPrefab = EndScreenTemplate();
    EnterMainMenu();
    gui->SetUIState(UIState::InGame);
    Run(0.6);

    // The values differ from the defaults where it matters: the end percentage is 0.0 here and 0.2
    // in the fail screen below, so a default used in place of an argument would be noticed.
    gui->SetUIState(UIState::SuccessLevel, false, 120, 1.0f, "SKIP LEVEL?", "RETRY", true, false, 0.4f, 0.0f,
                    ShopItem(3, ItemType::Skin));
    EXPECT_EQ(gui->guiActiveState, UIState::SuccessLevel);
    EndLevelUIController* screen = gui->endLevelUi.TryGet();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetTransform().GetParent(), &gui->GetTransform());
    EXPECT_EQ(screen->activeScreen, EndScreen::Success);
    EXPECT_FLOAT_EQ(screen->levelCollectedAmount, 120);
    EXPECT_FALSE(screen->outcome.usingFillObject);
    EXPECT_FLOAT_EQ(screen->outcome.fillPercentStart, 0.4f);
    EXPECT_FLOAT_EQ(screen->outcome.fillPercentEnd, 0.0f);
    // The optional must hold a value before the next line may dereference it, hence an assertion
    // that stops the test.
    ASSERT_TRUE(screen->outcome.fillObject.has_value());
    EXPECT_EQ(*screen->outcome.fillObject, ShopItem(3, ItemType::Skin));
    Run(0.6);
    EXPECT_FALSE(gui->LevelProgressSectionUi()->IsActiveSelf());

    // Back to the menu: the screen goes at once; the state follows the shine 0.25 s later.
    gui->SetUIState(UIState::MainMenu);
    // The handle reads as empty before any frame has run, while the state still names the screen
    // that was just closed.
    EXPECT_FALSE(gui->endLevelUi);
    EXPECT_EQ(gui->guiActiveState, UIState::SuccessLevel);
    Run(0.3);
    EXPECT_EQ(gui->guiActiveState, UIState::MainMenu);

    // The fail screen gets the defaults.
    gui->SetUIState(UIState::InGame);
    // This follows the InGame request without a frame between them. It is taken because entering
    // InGame starts no transition that would drop it.
    gui->SetUIState(UIState::FailLevel);
    EXPECT_EQ(gui->guiActiveState, UIState::FailLevel);
    ASSERT_TRUE(gui->endLevelUi);
    EXPECT_EQ(gui->endLevelUi->activeScreen, EndScreen::Fail);
    EXPECT_FLOAT_EQ(gui->endLevelUi->levelCollectedAmount, 1);
    EXPECT_EQ(gui->endLevelUi->outcome.rewardedLoseText, "SKIP LEVEL?");
    EXPECT_FLOAT_EQ(gui->endLevelUi->outcome.fillPercentEnd, 0.2f);
    EXPECT_FALSE(gui->endLevelUi->outcome.fillObject.has_value());
}

TEST_F(GUIManagerState, ADelayedMainMenuShowsItsSectionsAQuarterSecondLater) {
    Build();
    gui->endLevelUIPrefab = EndScreenTemplate();
    EnterMainMenu();
    gui->SetUIState(UIState::InGame);
    Run(0.6);
    gui->SetUIState(UIState::FailLevel);

    // The second argument asks for the delayed variant: the old screen goes now, and the menu's
    // own work waits a quarter of a second.
    gui->SetUIState(UIState::MainMenu, true);
    // Removed at once: the end screen and the level progress.
    EXPECT_FALSE(gui->endLevelUi);
    // The transition starts with the delayed work, so the flag is still clear during the wait.
    EXPECT_FALSE(gui->_isTransition);
    EXPECT_FALSE(gui->LevelsSectionUi()->IsActiveSelf());
    Run(0.2);
    EXPECT_FALSE(gui->LevelsSectionUi()->IsActiveSelf());
    EXPECT_FALSE(gui->muteButton->GetGameObject().IsActiveSelf());
    // Now 0.3 s have passed since the request, beyond the 0.25 s delay: the sections are up and
    // the transition has begun, but its fade is not over.
    Run(0.1);
    EXPECT_TRUE(gui->LevelsSectionUi()->IsActiveSelf());
    EXPECT_TRUE(gui->muteButton->GetGameObject().IsActiveSelf());
    EXPECT_TRUE(gui->_isTransition);
    // At 0.6 s both the 0.25 s delay and the 0.25 s fade that follows it are over.
    Run(0.3);
    EXPECT_EQ(gui->guiActiveState, UIState::MainMenu);
}

// Ways in which the main menu's shine fade never completes on its own. Whichever it is, the
// transition still ends, and the fault is reported: the watchdog never ends one silently.
struct StuckCase {
    const char* name;
    // Each case requests the main menu itself, because the damage may have to come before or after
    // the request. A plain function pointer takes only lambdas without captures, so everything
    // they touch is passed in.
    void (*sabotage)(GuiFixture& f, GUIManager& gui, GameObject& shine, GameObject& chest);
};

class GUIManagerStuckTransition : public GUIManagerState, public ::testing::WithParamInterface<StuckCase> {};

TEST_P(GUIManagerStuckTransition, TheTransitionStillEndsAndTheGameGoesOn) {
    const StuckCase c = GetParam();
    Build();
    EnterMainMenu();
    // The menu is left first, so that going back to it needs a new transition for the case to
    // break.
    gui->SetUIState(UIState::InGame);
    Run(0.6);

    c.sabotage(*this, *gui, Find("ShineEffect"), Find("ChestIcon"));
    Frame();
    // One second leaves ample room beyond the normal 0.25 s, and beyond the extra delay of the
    // deferred case.
    Run(1.0);
    EXPECT_FALSE(gui->_isTransition) << c.name;
    EXPECT_EQ(gui->guiActiveState, UIState::MainMenu) << c.name;
    // Ending the transition is not enough: a recovery that reported no error would fail here.
    EXPECT_GT(scene.ErrorCount(), 0) << c.name;
    EXPECT_FALSE(Events("error").empty()) << c.name;
    // Later changes are taken again.
    gui->SetUIState(UIState::FailLevel);
    EXPECT_EQ(gui->guiActiveState, UIState::FailLevel) << c.name;
}

// The generated test names use the index, Case0 to Case3, because the descriptive names contain
// spaces and apostrophes that GoogleTest does not accept in a test name. The description appears
// in the failure messages instead.
INSTANTIATE_TEST_SUITE_P(
    Causes, GUIManagerStuckTransition,
    ::testing::Values(StuckCase{"the shine's fade is killed",
                                [](GuiFixture&, GUIManager& gui, GameObject& shine, GameObject&) {
                                    // The request comes first, since there is no fade to kill
                                    // before it.
                                    gui.SetUIState(UIState::MainMenu);
                                    Tweens::Kill(*shine.GetComponent<Image>());
                                }},
                      StuckCase{"every tween is killed",
                                [](GuiFixture&, GUIManager& gui, GameObject&, GameObject&) {
                                    gui.SetUIState(UIState::MainMenu);
                                    Tweens::KillAll();
                                }},
                      StuckCase{"the shine is destroyed",
                                [](GuiFixture& f, GUIManager& gui, GameObject& shine, GameObject&) {
                                    gui.SetUIState(UIState::MainMenu);
                                    f.scene.Destroy(shine);
                                }},
                      StuckCase{"the deferred work raises",
                                [](GuiFixture& f, GUIManager& gui, GameObject&, GameObject& chest) {
                                    // The chest comes after the shine's fade has begun: its loss fails the work.
                                    f.scene.Destroy(chest);
                                    // Here the damage precedes the request, and the delayed
                                    // variant puts the menu's work off, so the missing chest is
                                    // met in a later frame within the test's one-second run.
                                    f.scene.RunGuarded(&gui, "test", [&] { gui.SetUIState(UIState::MainMenu, true); });
                                }}),
    [](const ::testing::TestParamInfo<StuckCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(GUIManagerState, OverrideSetsTheUiStateWithoutATransition) {
    BuildMainScene();
    EnterMainMenu();
    // SetUIState refuses LevelMenu with an error; the override accepts it and sets the game state
    // in the same call.
    gui->UIStateOverride(UIState::LevelMenu, GameState::LevelMenu);
    EXPECT_EQ(gui->guiActiveState, UIState::LevelMenu);
    EXPECT_TRUE(gui->LevelsSectionUi()->IsActiveSelf()) << "the override shows and hides nothing";
    EXPECT_EQ(RootManager::gameplayManager->gameState, GameState::LevelMenu);
    gui->UIStateOverride(UIState::MainMenu, GameState::MainMenu);
    EXPECT_EQ(gui->guiActiveState, UIState::MainMenu);
    EXPECT_EQ(RootManager::gameplayManager->gameState, GameState::MainMenu);
    const auto changes = Events("ui_state");
    // Overrides are traced like ordinary changes: the launch, then into LevelMenu, then back to
    // MainMenu.
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[1]["to"], "LevelMenu");
    EXPECT_EQ(changes[2]["from"], "LevelMenu");
}

} // namespace
