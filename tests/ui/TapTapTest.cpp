// The tap hint made by GUIManager::InitTapTap: it pops up, and its finger taps with a flash in a
// loop of 0.5 s until KillTapTap removes it.
#include "GuiFixture.h"
#include "ui/TapTapController.h"
#include <cmath>

namespace {

class TapHint : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        Build();
        EnterMainMenu();
    }
    TapTapController& Hint() const { return *gui->tapTapObj->GetComponent<TapTapController>(); }
    // The finger's turn in degrees, -180 … 180.
    static float FingerTurn(const TapTapController& hint) {
        const float z = hint.fingerImg->GetTransform().GetLocalEulerAngles().z;
        return std::remainder(z, 360.0f);
    }
};

TEST_F(TapHint, TheHintPopsUpUnderTheCanvasWithItsFlashHidden) {
    gui->InitTapTap();
    gui->InitTapTap(); // one hint at a time
    TapTapController& hint = Hint();
    EXPECT_EQ(hint.GetTransform().GetParent(), &gui->GetTransform());
    std::vector<TapTapController*> hints;
    gui->GetGameObject().GetComponentsInChildren<TapTapController>(hints, true);
    EXPECT_EQ(hints.size(), 1u);
    Frame();
    EXPECT_LT(hint.GetTransform().GetLocalScale().x, 1.0f) << "growing in";
    Run(0.2);
    EXPECT_FLOAT_EQ(hint.GetTransform().GetLocalScale().x, 1.0f);
}

TEST_F(TapHint, TheFingerTapsInALoopOfHalfASecond) {
    gui->InitTapTap();
    TapTapController& hint = Hint();
    constexpr float STEP = 0.05f;
    constexpr int PER_LOOP = 10; // 0.5 s
    scene.Frame(STEP);           // the hint starts
    std::vector<float> turn, flash;
    for (int i = 0; i < 4 * PER_LOOP; ++i) {
        scene.Frame(STEP);
        turn.push_back(FingerTurn(hint));
        flash.push_back(hint.fingerFxImg->GetAlpha());
    }
    // Each loop repeats the last one.
    for (int i = 0; i + PER_LOOP < static_cast<int>(turn.size()); ++i) {
        EXPECT_NEAR(turn[i], turn[i + PER_LOOP], 0.5f) << "at step " << i;
        EXPECT_NEAR(flash[i], flash[i + PER_LOOP], 0.02f) << "at step " << i;
    }
    // Within a loop the finger touches down with the flash full, and lifts to 45° with it out.
    const auto [minTurn, maxTurn] = std::minmax_element(turn.begin(), turn.end());
    EXPECT_NEAR(*maxTurn, 0.0f, 0.5f);
    EXPECT_NEAR(*minTurn, -45.0f, 0.5f);
    EXPECT_NEAR(*std::max_element(flash.begin(), flash.end()), 1.0f, 0.02f);
    EXPECT_NEAR(*std::min_element(flash.begin(), flash.end()), 0.0f, 0.02f);
    // and half a loop later it is not where it was: the loop is not shorter.
    bool differs = false;
    for (int i = 0; i + PER_LOOP / 2 < static_cast<int>(turn.size()); ++i)
        differs = differs || std::abs(flash[i] - flash[i + PER_LOOP / 2]) > 0.1f;
    EXPECT_TRUE(differs);
}

TEST_F(TapHint, KillTapTapRemovesTheHint) {
    gui->InitTapTap();
    Run(0.3);
    gui->KillTapTap();
    EXPECT_FALSE(gui->tapTapObj);
    Run(0.1);
    EXPECT_EQ(gui->GetTransform().Find("TapTap"), nullptr);
    gui->KillTapTap(); // nothing to remove
    gui->InitTapTap(); // and a new one can come
    EXPECT_TRUE(gui->tapTapObj);
    EXPECT_EQ(scene.ErrorCount(), 0);
}

} // namespace
