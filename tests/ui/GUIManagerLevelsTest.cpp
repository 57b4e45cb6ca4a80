// The main menu's level boxes: the group of five that holds the saved level, completed, current
// and next boxes, key marks from the current box on, the boss pulse and the progress toward the
// chest; and the controls hint's finger on its figure of eight.
#include "GuiFixture.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Slider.h"

namespace {

struct LevelCase {
    int level;
    int firstBox;          // the number on box 1
    int currentBox;        // 1 … 5
    std::vector<int> keys; // boxes with a key mark
    float slider;
    bool bossPulse;
};

class GUIManagerLevels : public GuiFixture, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(GUIManagerLevels, BoxesShowTheGroupOfTheSavedLevel) {
    const LevelCase c = GetParam();
    SaveLevel(c.level);
    Build();
    EnterMainMenu();

    const auto completed = Resources::Instance().Load<Sprite>("Canvas/levelCompleted");
    const auto current = Resources::Instance().Load<Sprite>("Canvas/levelCurrent");
    const auto next = Resources::Instance().Load<Sprite>("Canvas/levelNext");
    for (int i = 1; i <= 5; ++i) {
        GameObject& box = Find("LevelBox" + std::to_string(i));
        Image& image = *box.GetComponent<Image>();
        Text& label = *box.GetComponentInChildren<Text>(true);
        SCOPED_TRACE("box " + std::to_string(i));
        EXPECT_EQ(label.GetText(), std::to_string(c.firstBox + i - 1));
        EXPECT_FLOAT_EQ(image.GetAlpha(), 1);
        EXPECT_FLOAT_EQ(label.GetAlpha(), 1);
        if (i < c.currentBox) {
            EXPECT_EQ(image.sprite, completed);
            EXPECT_FLOAT_EQ(box.GetTransform().GetLocalScale().x, 0.85f);
            EXPECT_FALSE(Tweens::IsTweening(box.GetTransform()));
        } else if (i == c.currentBox) {
            EXPECT_EQ(image.sprite, current);
            EXPECT_TRUE(Tweens::IsTweening(box.GetTransform())) << "the current box pulses";
        } else {
            EXPECT_EQ(image.sprite, next);
            EXPECT_FLOAT_EQ(box.GetTransform().GetLocalScale().x, 1.0f);
        }
        if (i < 5) {
            const bool shown = std::find(c.keys.begin(), c.keys.end(), i) != c.keys.end();
            EXPECT_FLOAT_EQ(Get<Image>("Level" + std::to_string(i) + "KeyIcon").GetAlpha(), shown ? 1.0f : 0.0f);
        }
    }
    EXPECT_FLOAT_EQ(Get<Image>("Level5SkullIcon").GetAlpha(), 1);
    EXPECT_EQ(Tweens::IsTweening(Find("Level5SkullIcon").GetTransform()), c.bossPulse);
    EXPECT_FLOAT_EQ(Get<Slider>("LevelProgress").GetValue(), c.slider);
    EXPECT_FLOAT_EQ(Find("LevelProgress").GetTransform().GetLocalScale().x, 1.0f);
    EXPECT_FLOAT_EQ(Get<Image>("ChestIcon").GetAlpha(), 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, GUIManagerLevels,
                         ::testing::Values(LevelCase{1, 1, 1, {2, 4}, 0, false},  //
                                           LevelCase{5, 1, 5, {}, 80, true},      // the boss level
                                           LevelCase{6, 6, 1, {2, 4}, 0, false},  // a new group
                                           LevelCase{7, 6, 2, {2, 4}, 20, false}, //
                                           LevelCase{10, 6, 5, {}, 80, true}),
                         [](const ::testing::TestParamInfo<LevelCase>& info) {
                             return "Level" + std::to_string(info.param.level);
                         });

TEST_F(GUIManagerLevels, TheBoxesAreBuiltFromTheLevelSavedAtTheStateChange) {
    SaveLevel(4);
    Build();
    EnterMainMenu();
    gui->SetUIState(UIState::InGame);
    Run(0.5);
    // The win is recorded after the menu is asked for: the boxes still show the old level.
    gui->SetUIState(UIState::MainMenu);
    PlayerPreferences::Instance().IncreaseLevel();
    Run(0.4);
    EXPECT_EQ(gui->_currentLevel, 4);
    EXPECT_EQ(Find("LevelBox4").GetComponent<Image>()->sprite,
              Resources::Instance().Load<Sprite>("Canvas/levelCurrent"));
}

TEST_F(GUIManagerLevels, ReenteringTheMenuWhileItShowsChangesNothing) {
    Build();
    EnterMainMenu();
    PlayerPreferences::Instance().IncreaseLevel();
    gui->SetUIState(UIState::MainMenu);
    EXPECT_FALSE(gui->_isTransition);
    Run(0.4);
    EXPECT_EQ(Find("LevelBox1").GetComponent<Image>()->sprite,
              Resources::Instance().Load<Sprite>("Canvas/levelCurrent"));
    EXPECT_EQ(Events("ui_state").size(), 1u);
}

TEST_F(GUIManagerLevels, TheFingerTracesItsFigureOfEightAndReturnsWhenTheHintGoes) {
    Build();
    Frame();
    Transform& finger = Find("Finger").GetTransform();
    EXPECT_EQ(glm::vec2(finger.GetLocalPosition()), glm::vec2(140, -90));
    EXPECT_FLOAT_EQ(finger.GetLocalScale().x, 1.25f);
    EXPECT_TRUE(Tweens::IsTweening("DragFourWaysAnimSeq"));
    // Half a loop on, the finger is on the far side of the figure; after a whole one it is back.
    std::vector<glm::vec2> seen;
    for (int i = 0; i < 120; ++i) {
        Frame();
        seen.push_back(glm::vec2(finger.GetLocalPosition()));
    }
    float minX = 1e9f, maxX = -1e9f;
    for (const glm::vec2& p : seen)
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    EXPECT_LT(minX, -40);
    EXPECT_GT(maxX, 175);
    EXPECT_NEAR(seen.back().x, 140, 6);
    EXPECT_NEAR(seen.back().y, -90, 6);

    gui->SetUIState(UIState::InGame);
    Run(0.3);
    EXPECT_FALSE(gui->ControllerUi()->IsActiveSelf());
    EXPECT_FALSE(Tweens::IsTweening("DragFourWaysAnimSeq"));
    EXPECT_NEAR(finger.GetLocalPosition().x, 140, 1e-3);
    EXPECT_NEAR(finger.GetLocalPosition().y, -90, 1e-3);
    EXPECT_FLOAT_EQ(Get<Image>("Finger").GetAlpha(), 0);
}

} // namespace
