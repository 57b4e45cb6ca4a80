// The main menu's full-screen start control in the real main scene: a tap while the menu is
// still appearing starts nothing; once it is up, a tap starts the level.
#include "GuiFixture.h"
#include "core/GameplayManager.h"

namespace {

class GUIManagerStart : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        BuildMainScene();
        ASSERT_NE(gui, nullptr);
    }
    void TapTheMiddle() {
        events.PointerDown(glm::vec2(360, 640));
        Frame();
        events.PointerUp(glm::vec2(360, 640));
        Frame();
    }
};

TEST_F(GUIManagerStart, ATapWhileTheMenuAppearsStartsNothing) {
    Frame();
    Run(0.1);
    ASSERT_TRUE(gui->_isTransition);
    TapTheMiddle();
    EXPECT_NE(gui->guiActiveState, UIState::InGame);
    EXPECT_TRUE(Events("start").empty());
    Run(0.3);
    EXPECT_EQ(gui->guiActiveState, UIState::MainMenu);
    EXPECT_EQ(Events("ui_state").size(), 1u);
}

TEST_F(GUIManagerStart, ATapOnTheMenuStartsTheLevel) {
    Run(0.5);
    ASSERT_EQ(gui->guiActiveState, UIState::MainMenu);
    TapTheMiddle();
    EXPECT_EQ(gui->guiActiveState, UIState::InGame);
}

TEST_F(GUIManagerStart, TheTogglesTakeTheirTapsBeforeTheStartControl) {
    Run(0.5);
    const glm::vec2 onTheSoundToggle(24 + 50, 1280 - 24 - 50);
    events.PointerDown(onTheSoundToggle);
    events.PointerUp(onTheSoundToggle);
    EXPECT_FALSE(gui->isAudioOn);
    EXPECT_EQ(gui->guiActiveState, UIState::MainMenu);
}

} // namespace
