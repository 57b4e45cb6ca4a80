// The pop-up dialog in the game's own scene: what a fill writes and a refill replaces, the
// LevelMenu hold while it is open and the states it gives back, the positive press that leaves
// it open, closing through GUIManager::PopUpClose, and the coin beside the price.
#include "GuiFixture.h"
#include "core/GameplayManager.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/RectTransform.h"
#include "ui/CoinPositioner.h"
#include "ui/PopUpController.h"

namespace {

// Opens the dialog over the settled main menu, presses its buttons or closes it through the
// manager, and checks the texts, both state machines, the sounds and the coin's place. Open fills
// the dialog with actions that count into the fixture, and Dialog fetches the controller that is
// currently open. The dialog takes over the UI and game states in its first frame, not in the
// PopUp call, so tests that depend on the held states run a frame after opening. The coin suite
// reuses the fixture with the price as its parameter.
class PopUpDialog : public GuiFixture {
protected:
    // The base set-up comes first because it attaches the trace listener, and the gameplay manager
    // can be read only once the main scene has created it. Clearing the lines last drops the
    // launch's trace, so sound counts start from zero in each test.
    void SetUp() override {
        GuiFixture::SetUp();
        BuildMainScene();
        gameplay = RootManager::gameplayManager;
        EnterMainMenu();
        lines.clear();
    }

    // Opens (or refills) the dialog with a price and counting actions.
    PopUpController& Open(int price = 1500, const std::string& sound = "Button") {
        gui->PopUp(
            "SPECIAL OFFER", "GOLDEN CAP", "Wear it on your next run!", price, [this] { ++positives; },
            [this] { ++negatives; }, "BUY", "NO THANKS", sound);
        return Dialog();
    }
    // Throws when no dialog is open, which GoogleTest reports as a failure, so callers can use the
    // reference without a null check.
    PopUpController& Dialog() const {
        GameObject* open = gui->activePopUp.TryGet();
        if (!open) throw std::runtime_error("no pop-up open");
        return *open->GetComponent<PopUpController>();
    }
    // The open and close sound: "Button" at pitch 0.8.
    size_t OpenCloseSounds() const {
        // The pitch tells these sounds apart from an ordinary button press, which plays under the
        // same name. Opening and closing count alike: one full cycle gives 2.
        size_t n = 0;
        for (const Trace::Fields& s : Sounds("Button"))
            n += s["pitch"].get<double>() == 0.8 ? 1 : 0;
        return n;
    }

    GameplayManager* gameplay = nullptr;
    int positives = 0;
    int negatives = 0;
};

TEST_F(PopUpDialog, AFillWritesEveryTextAndThePriceWithoutSeparator) {
    PopUpController& d = Open(1500);
    EXPECT_EQ(d.GetTransform().GetParent(), &gui->GetTransform());
    EXPECT_EQ(d.upperTitle->GetText(), "SPECIAL OFFER");
    EXPECT_EQ(d.header->GetText(), "GOLDEN CAP");
    EXPECT_EQ(d.infoText->GetText(), "Wear it on your next run!");
    EXPECT_EQ(d.priceText->GetText(), "1500");
    EXPECT_EQ(d.positiveButtonText->GetText(), "BUY");
    EXPECT_EQ(d.negativeButtonText->GetText(), "NO THANKS");
    EXPECT_TRUE(d.isOpen);

    // The captions default to YES and NO.
    gui->PopUp("A", "B", "C", 2000000, [] {});
    // The second PopUp call refilled the dialog that was already open, so the reference taken from
    // the first call still reads the current texts.
    EXPECT_EQ(d.priceText->GetText(), "2000000");
    EXPECT_EQ(d.positiveButtonText->GetText(), "YES");
    EXPECT_EQ(d.negativeButtonText->GetText(), "NO");
}

TEST_F(PopUpDialog, ARefillReplacesTextsAndActionsWithNoSecondEntranceOrOpenSound) {
    PopUpController& first = Open(1500);
    Transform& root = first.GetTransform();
    // No frame has run yet, so the starting scale must be set inside the PopUp call.
    EXPECT_FLOAT_EQ(root.GetLocalScale().x, 0.75f) << "the entrance starts three quarters large";
    Run(0.3);
    EXPECT_FLOAT_EQ(root.GetLocalScale().x, 1.0f);
    ASSERT_EQ(OpenCloseSounds(), 1u);

    int replaced = 0;
    // A null negative action replaces the counting one from the first fill; the press at the end
    // shows that neither the old action nor the missing one gets in the way of closing.
    gui->PopUp(
        "SHOP", "RED SKIN", "Paint the town.", 40, [&replaced] { ++replaced; }, nullptr, "OK", "LATER");
    EXPECT_EQ(&Dialog(), &first) << "the open dialog is filled again";
    EXPECT_EQ(first.header->GetText(), "RED SKIN");
    EXPECT_EQ(first.priceText->GetText(), "40");
    EXPECT_EQ(first.negativeButtonText->GetText(), "LATER");
    // A restarted entrance would show at once as a running tween and a scale of 0.75 instead of 1.
    EXPECT_FALSE(Tweens::IsTweening(root)) << "no second entrance";
    EXPECT_FLOAT_EQ(root.GetLocalScale().x, 1.0f);
    Run(0.3);
    EXPECT_EQ(OpenCloseSounds(), 1u) << "no second open sound";

    // Only the new actions run: each button has exactly one.
    first.positiveButton->Press();
    // If a refill added listeners instead of replacing them, this single press would raise both
    // counters.
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(positives, 0);
    EXPECT_EQ(first.positiveButton->onClick.ListenerCount(), 1);
    EXPECT_EQ(first.negativeButton->onClick.ListenerCount(), 1);
    // The new negative action is empty: the dialog still closes.
    first.negativeButton->Press();
    EXPECT_EQ(negatives, 0);
    Frame();
    EXPECT_FALSE(gui->activePopUp);
    EXPECT_EQ(scene.ErrorCount(), 0);
}

TEST_F(PopUpDialog, WhileOpenBothStatesAreLevelMenuAndClosingGivesBackTheMainMenu) {
    Open();
    // The states change in the dialog's first frame, with its open sound.
    EXPECT_EQ(gui->guiActiveState, UIState::MainMenu);
    Frame();
    EXPECT_EQ(gui->guiActiveState, UIState::LevelMenu);
    EXPECT_EQ(gameplay->gameState, GameState::LevelMenu);
    EXPECT_EQ(OpenCloseSounds(), 1u);

    // A tap on the start control behind the dialog starts nothing.
    gameplay->StartGame();
    EXPECT_EQ(gameplay->gameState, GameState::LevelMenu);

    // A refill while open keeps the states remembered at the opening.
    Open(99);
    // The refill happens while both states are already LevelMenu. Had it remembered the states
    // again, closing would give back LevelMenu and the game would stay held.
    Frame();

    Dialog().negativeButton->Press();
    EXPECT_EQ(negatives, 1);
    EXPECT_EQ(gui->guiActiveState, UIState::MainMenu);
    EXPECT_EQ(gameplay->gameState, GameState::MainMenu);
    // The second sound is the closing one; the refill in between added none.
    EXPECT_EQ(OpenCloseSounds(), 2u);
    Frame();
    EXPECT_FALSE(gui->activePopUp) << "a closed dialog is destroyed and counts as absent";
    // Searching the canvas by name checks that the object itself has left the hierarchy, not just
    // that the manager's handle is empty.
    EXPECT_EQ(Canvas::FindDeep(gui->GetTransform(), "UIPopUp"), nullptr);
    EXPECT_EQ(scene.ErrorCount(), 0);
}

TEST_F(PopUpDialog, APositiveActionThatDoesNotCloseLeavesTheDialogOpenForAnotherPress) {
    // A sound name of its own lets the positive press be counted apart from the opening sound.
    PopUpController& d = Open(1500, "PopUpPositive");
    Run(0.3);
    // Read after the entrance as the reference for the flash; the dialog's stored default must
    // match it.
    const glm::vec4 bg = d.GetGameObject().GetComponent<Image>()->GetColor();
    EXPECT_EQ(d.defaultBgColor, bg);

    d.positiveButton->Press();
    EXPECT_EQ(positives, 1);
    ASSERT_EQ(Sounds("PopUpPositive").size(), 1u);
    EXPECT_EQ(Sounds("PopUpPositive")[0]["pitch"].get<double>(), 1.0);
    Run(0.15);
    EXPECT_NEAR(d.infoText->GetTransform().GetLocalScale().x, 1.1f, 0.02f) << "the info text bumps";
    // The two effects peak at different times: the text is near 1.1 at 0.15 s, the background near
    // full green at 0.25 s.
    Run(0.1);
    const glm::vec4 mid = d.GetGameObject().GetComponent<Image>()->GetColor();
    EXPECT_NEAR(mid.g, 1.0f, 0.1f) << "the background flashes green";
    EXPECT_NEAR(mid.r, 0.0f, 0.1f);
    Run(0.3);
    EXPECT_NEAR(d.infoText->GetTransform().GetLocalScale().x, 1.0f, 1e-4f);
    // The colour is compared exactly, so a flash that ended slightly off would be caught before
    // repeated presses could add up the difference.
    EXPECT_EQ(d.GetGameObject().GetComponent<Image>()->GetColor(), bg) << "and returns to the dialog's colour";

    d.positiveButton->Press();
    EXPECT_EQ(positives, 2);
    Frame();
    EXPECT_TRUE(gui->activePopUp);
    EXPECT_EQ(gui->guiActiveState, UIState::LevelMenu);
    EXPECT_EQ(negatives, 0);
}

TEST_F(PopUpDialog, PopUpCloseRunsTheNegativeActionThenCloses) {
    // Starts at a value that the check does not expect, so an action that never ran would fail the
    // comparison too.
    UIState stateDuringAction = UIState::Preload;
    gui->PopUp(
        "A", "B", "C", 10, [] {},
        [&] {
            ++negatives;
            stateDuringAction = gui->guiActiveState;
        });
    // Without this frame the dialog would not have taken the states yet, and the action would see
    // MainMenu instead of LevelMenu.
    Frame();
    GameObject* first = gui->activePopUp.TryGet();

    gui->PopUpClose();
    EXPECT_EQ(negatives, 1);
    EXPECT_EQ(stateDuringAction, UIState::LevelMenu) << "the action runs before the dialog closes";
    EXPECT_EQ(gui->guiActiveState, UIState::MainMenu);
    EXPECT_EQ(gameplay->gameState, GameState::MainMenu);
    // Closing through the manager empties the handle within the call; no frame is needed first.
    EXPECT_FALSE(gui->activePopUp);
    gui->PopUpClose(); // nothing open: nothing happens
    EXPECT_EQ(negatives, 1);

    // The next PopUp opens a new dialog, entrance and all.
    Frame();
    PopUpController& second = Open();
    EXPECT_NE(&second.GetGameObject(), first);
    EXPECT_FLOAT_EQ(second.GetTransform().GetLocalScale().x, 0.75f);
    EXPECT_EQ(scene.ErrorCount(), 0);
}

TEST_F(PopUpDialog, APositiveActionCanCloseTheDialogThroughTheManager) {
    gui->PopUp(
        "A", "B", "C", 10, [this] { gui->PopUpClose(); }, [this] { ++negatives; });
    Frame();
    // The press runs the positive action, which calls PopUpClose, which runs the negative action
    // and then closes. All of this happens inside the button's own click, and the negative action
    // must still run exactly once.
    Dialog().positiveButton->Press();
    EXPECT_EQ(negatives, 1);
    EXPECT_EQ(gui->guiActiveState, UIState::MainMenu);
    Frame();
    EXPECT_EQ(Canvas::FindDeep(gui->GetTransform(), "UIPopUp"), nullptr);
    EXPECT_EQ(scene.ErrorCount(), 0);
}

TEST_F(PopUpDialog, ADialogClosedBeforeItsFirstFrameLeavesTheStatesAlone) {
    // Both states are moved away from MainMenu first, so a close that wrongly gave back MainMenu
    // would be visible.
    gui->SetUIState(UIState::InGame);
    gameplay->SetGameState(GameState::InGame);
    Open();
    gui->PopUpClose();
    EXPECT_EQ(negatives, 1);
    // These frames give a dialog that was not really gone the chance to run its first frame, which
    // would switch the states to LevelMenu and play the open sound.
    Run(0.1);
    EXPECT_EQ(gui->guiActiveState, UIState::InGame);
    EXPECT_EQ(gameplay->gameState, GameState::InGame);
    EXPECT_EQ(Canvas::FindDeep(gui->GetTransform(), "UIPopUp"), nullptr);
    EXPECT_EQ(OpenCloseSounds(), 0u);
    EXPECT_EQ(scene.ErrorCount(), 0);
}

// The coin stands left of the price, whatever its length, and never covers a digit.
class PopUpCoin : public PopUpDialog, public ::testing::WithParamInterface<int> {};

TEST_P(PopUpCoin, TheCoinSitsLeftOfThePriceWithoutCoveringIt) {
    PopUpController& d = Open(GetParam());
    Run(0.3); // past the entrance, which carries the coin along
    Text& price = *d.priceText;
    // The first character's offset is in the text's own units, so it is scaled before being added
    // to the position; this gives the visible left edge of the digits.
    const float textLeft =
        price.GetTransform().GetPosition().x + price.FirstCharacterTopLeft().x * price.GetTransform().GetLossyScale().x;
    Transform& coin = d.myCoinIcon->GetTransform();
    // Half the width is added because the coin's position is taken as its centre.
    const float coinRight =
        coin.GetPosition().x + d.myCoinIcon->GetGameObject().GetComponent<RectTransform>()->Width() / 2;
    EXPECT_LT(coinRight, textLeft);
    // With the line above this sets a window: for digits starting at x = 300, the coin's right
    // edge must lie between 220 and 300.
    EXPECT_GT(coinRight, textLeft - 80) << "the coin stays beside its price";
    EXPECT_FLOAT_EQ(coin.GetPosition().y, price.GetTransform().GetPosition().y);
}

// Prices of one, four and seven digits, so the text's left edge moves a good way between the
// cases.
INSTANTIATE_TEST_SUITE_P(Prices, PopUpCoin, ::testing::Values(5, 1500, 2000000));

TEST_F(PopUpDialog, ALongerPriceInARefillMovesTheCoinAtOnce) {
    PopUpController& d = Open(5);
    Run(0.3);
    const float shortX = d.myCoinIcon->GetTransform().GetPosition().x;
    Open(2000000);
    // No frame runs after the refill, so the coin must be placed within the PopUp call. The margin
    // of 20 demands a real shift: from x = 300 it would have to end below 280.
    EXPECT_LT(d.myCoinIcon->GetTransform().GetPosition().x, shortX - 20);
}

} // namespace
