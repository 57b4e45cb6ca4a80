// The main menu's sound and haptic toggles: what a press changes (the listener volume, the
// button's look, the saved setting), in which order the button sound comes, when a haptic
// impact is felt, and that a new launch shows the saved settings.
#include "GuiFixture.h"
#include "platform/ui/Button.h"

namespace {

class GUIManagerToggles : public GuiFixture {
protected:
    static bool Shows(Button& toggle, const char* child) {
        return toggle.GetTransform().Find(child)->GetGameObject().IsActiveSelf();
    }
    // The listener volume at each "Button" sound, as it was when the sound started.
    std::vector<float> volumesAtButtonSound;
    void WatchButtonSounds() {
        onLine = [this](const Trace::Fields& line) {
            if (line["ev"] == "sfx" && line["name"] == "Button" && line["op"] == "play")
                volumesAtButtonSound.push_back(AudioListener::GetVolume());
        };
    }
};

TEST_F(GUIManagerToggles, MutingSilencesEverythingBeforeTheButtonSound) {
    Build();
    EnterMainMenu();
    WatchButtonSounds();
    Button& mute = *gui->muteButton;
    ASSERT_TRUE(Shows(mute, "On"));

    mute.Press();
    EXPECT_FALSE(gui->isAudioOn);
    EXPECT_FLOAT_EQ(AudioListener::GetVolume(), 0);
    EXPECT_TRUE(Shows(mute, "Off"));
    EXPECT_FALSE(Shows(mute, "On"));
    EXPECT_TRUE(PlayerPreferences::Instance().IsSoundMuted());

    mute.Press();
    EXPECT_TRUE(gui->isAudioOn);
    EXPECT_FLOAT_EQ(AudioListener::GetVolume(), 1);
    EXPECT_TRUE(Shows(mute, "On"));
    EXPECT_FALSE(PlayerPreferences::Instance().IsSoundMuted());
    // Muting is not heard; unmuting is.
    EXPECT_EQ(volumesAtButtonSound, (std::vector<float>{0.0f, 1.0f}));
}

TEST_F(GUIManagerToggles, OnlyTheSoundToggleGivesAHapticImpactAndOnlyWhileHapticsAreOn) {
    Build();
    EnterMainMenu();
    gui->muteButton->Press();
    EXPECT_EQ(Events("haptic").size(), 1u);

    gui->hapticButton->Press();
    EXPECT_FALSE(gui->isHapticOn);
    EXPECT_TRUE(Shows(*gui->hapticButton, "Off"));
    EXPECT_TRUE(PlayerPreferences::Instance().IsHapticMuted());
    EXPECT_EQ(Events("haptic").size(), 1u) << "toggling haptics gives no impact";
    EXPECT_EQ(Sounds("Button").size(), 2u);

    gui->muteButton->Press();
    EXPECT_EQ(Events("haptic").size(), 1u) << "no impact while haptics are off";
}

TEST_F(GUIManagerToggles, ANewLaunchShowsTheSavedSettings) {
    PlayerPreferences::Instance().SaveSoundState(true);
    PlayerPreferences::Instance().SaveHapticState(true);
    Build();
    EnterMainMenu();
    EXPECT_FALSE(gui->isAudioOn);
    EXPECT_FALSE(gui->isHapticOn);
    EXPECT_FLOAT_EQ(AudioListener::GetVolume(), 0);
    EXPECT_TRUE(Shows(*gui->muteButton, "Off"));
    EXPECT_TRUE(Shows(*gui->hapticButton, "Off"));
    // Hiding and showing the modules re-reads the settings and keeps them.
    gui->SetUIState(UIState::InGame);
    EXPECT_FALSE(gui->muteButton->GetGameObject().IsActiveSelf());
    EXPECT_TRUE(PlayerPreferences::Instance().IsSoundMuted());
    EXPECT_TRUE(PlayerPreferences::Instance().IsHapticMuted());
}

TEST_F(GUIManagerToggles, TheTogglesAreMadeOnceAndReused) {
    Build();
    EnterMainMenu();
    Button* mute = gui->muteButton.TryGet();
    gui->SetUIState(UIState::InGame);
    Run(0.5);
    gui->SetUIState(UIState::MainMenu);
    Run(0.3);
    EXPECT_EQ(gui->muteButton.TryGet(), mute);
    EXPECT_TRUE(mute->GetGameObject().IsActiveSelf());
    EXPECT_EQ(mute->GetTransform().GetParent(), &gui->GetTransform());
}

} // namespace
