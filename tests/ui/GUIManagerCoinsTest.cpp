// The coin counter and its flying coins (timings, spread and sounds), the count, the floating
// amount beside the counter, the pop text and the dim panel.
#include "GuiFixture.h"

namespace {

class GUIManagerCoins : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        Build();
        EnterMainMenu();
        lines.clear();
    }
    // The flying copies of the coin icon: children of the canvas named like it.
    std::vector<Transform*> Icons() const {
        std::vector<Transform*> out;
        for (Transform* t : gui->GetTransform().Children())
            if (t->GetGameObject().name == "CollectibleIcon" && t->GetGameObject().IsAlive()) out.push_back(t);
        return out;
    }
    Text& Counter() const { return *gui->CollectibleUiText(); }
};

TEST_F(GUIManagerCoins, AStealFliesOneCoinFromAboveTheThiefStraightToTheCounter) {
    GameObject& thief = scene.CreateObject("Thief");
    thief.GetTransform().SetPosition(glm::vec3(0.5f, 0, 3));
    gui->SetPlayer(&thief.GetTransform());
    const glm::vec3 screen = Camera::Main()->WorldToScreenPoint(thief.GetTransform().GetPosition());
    const double t0 = scene.Clock().time;

    gui->AddCollectibleToUI(50, 0, 1, false, true, glm::vec3(0.0f), 1, true);
    ASSERT_EQ(Icons().size(), 1u);
    Transform& icon = *Icons()[0];
    EXPECT_NEAR(icon.GetPosition().x, screen.x, 1e-3);
    EXPECT_NEAR(icon.GetPosition().y, screen.y + 100, 1e-3);
    EXPECT_EQ(Sounds("CoinCollect").size(), 1u);
    Frame();
    EXPECT_NEAR(icon.GetLocalScale().x, 0.9f, 1e-4) << "no spreading step: scaled at once";

    // It arrives within 0.25 … 0.83 s, with no sound on arrival, and is gone; the counter
    // counts 0 → 50 from 0.625 s to 1.25 s.
    double arrived = -1;
    std::string at06, at095;
    while (scene.Clock().time - t0 < 1.0) {
        Frame();
        const double t = scene.Clock().time - t0;
        if (arrived < 0 && Icons().empty()) arrived = t;
        if (at06.empty() && t >= 0.6) at06 = Counter().GetText();
        if (at095.empty() && t >= 0.95) at095 = Counter().GetText();
    }
    EXPECT_GE(arrived, 0.25 - 1e-6);
    EXPECT_LE(arrived, 0.8333333 + 2 * FRAME);
    EXPECT_EQ(Sounds("CoinCollect").size(), 1u);
    EXPECT_EQ(at06, "0");
    EXPECT_GT(std::stoi(at095), 0);
    EXPECT_LT(std::stoi(at095), 50);
    Run(0.3);
    EXPECT_EQ(Counter().GetText(), "50");
}

TEST_F(GUIManagerCoins, AMultiplierFliesUpToFortySpreadCoinsThatEachSoundOnArrival) {
    const double t0 = scene.Clock().time;
    gui->AddCollectibleToUI(900, -175, 1.25f, true, false, glm::vec3(360, 500, 0), 40, false);
    std::vector<Transform*> icons = Icons();
    ASSERT_EQ(icons.size(), 40u);
    EXPECT_EQ(Sounds("CoinCollect").size(), 1u);
    // After the spreading step the icons sit within ±175 of the origin (raised by 100).
    Run(0.1);
    for (Transform* t : Icons()) {
        EXPECT_LE(std::abs(t->GetPosition().x - 360), 175 + 1e-3);
        EXPECT_LE(std::abs(t->GetPosition().y - 600), 175 + 1e-3);
    }
    // The counter has the full extra amount 1 s on (0.5 s delay, 0.5 s count at speed 1.25).
    while (scene.Clock().time - t0 < 0.45)
        Frame();
    EXPECT_EQ(Counter().GetText(), "0");
    while (scene.Clock().time - t0 < 1.0 + FRAME)
        Frame();
    EXPECT_EQ(Counter().GetText(), "900");
    // Spread (t), pause (t / 10) and flight (t), with t at most 0.83 / 1.25 s.
    Run(2.1 * 0.8333333 / 1.25 + 0.1 - (scene.Clock().time - t0));
    EXPECT_TRUE(Icons().empty());
    EXPECT_EQ(Sounds("CoinCollect").size(), 41u);
}

TEST_F(GUIManagerCoins, NoIconsMeansNoSoundButTheCounterStillCounts) {
    Counter().SetText("");
    gui->AddCollectibleToUI(-30, 0, 1, true, false, glm::vec3(0.0f), 0, false);
    EXPECT_TRUE(Icons().empty());
    EXPECT_TRUE(Sounds("CoinCollect").empty());
    Run(1.3);
    EXPECT_EQ(Counter().GetText(), "-30") << "an empty counter counts from 0";
}

TEST_F(GUIManagerCoins, ANewTotalFinishesARunningCount) {
    gui->AddCollectibleToUI(200, 0, 1, false, false, glm::vec3(0.0f), 0, true);
    Run(0.8);
    gui->UpdateCoinText(1234);
    EXPECT_EQ(Counter().GetText(), "1234");
    Run(1.0);
    EXPECT_EQ(Counter().GetText(), "1234");
}

TEST_F(GUIManagerCoins, FloatingAmountsAddUpAndFadeAfterTheLastOne) {
    Text& amount = Get<Text>("CollectedAmountText");
    gui->AddFloatingText(5, 0.25f, glm::vec3(0, 0, 3));
    EXPECT_EQ(amount.GetText(), "+5");
    EXPECT_TRUE(gui->_floatingTextOnGoing);
    Run(1.0);
    gui->AddFloatingText(-8, 0.25f, glm::vec3(0, 0, 3));
    EXPECT_EQ(amount.GetText(), "-3");
    // 1.75 s after the second call it fades out over 0.35 s; the first call's end was moved.
    Run(1.0);
    EXPECT_TRUE(gui->_floatingTextOnGoing);
    EXPECT_FLOAT_EQ(amount.GetAlpha(), 1);
    Run(0.75 + 0.4);
    EXPECT_FALSE(gui->_floatingTextOnGoing);
    EXPECT_FLOAT_EQ(amount.GetAlpha(), 0);
}

TEST_F(GUIManagerCoins, APopTextTakesItsColourAndStaysLongerWhenCalledAgain) {
    Text& pop = *gui->PopupText();
    gui->PopText("Nice!", false, "#FF8000");
    EXPECT_EQ(pop.GetText(), "Nice!");
    EXPECT_NEAR(pop.GetColor().r, 1.0f, 1e-3);
    EXPECT_NEAR(pop.GetColor().g, 128.0f / 255.0f, 1e-3);
    EXPECT_NEAR(pop.GetColor().b, 0.0f, 1e-3);
    EXPECT_TRUE(gui->_popTextOnGoing);
    Run(0.7);
    EXPECT_FLOAT_EQ(pop.GetAlpha(), 1);
    // Called again while showing: same look, a second more from now.
    gui->PopText(std::nullopt, false, "#FFFFFF");
    EXPECT_FLOAT_EQ(pop.GetAlpha(), 1);
    const std::string drawn = pop.GetText();
    EXPECT_NE(std::find(gui->SuccessTexts.begin(), gui->SuccessTexts.end(), drawn), gui->SuccessTexts.end()) << drawn;
    Run(0.9);
    EXPECT_TRUE(gui->_popTextOnGoing);
    Run(0.2);
    EXPECT_FALSE(gui->_popTextOnGoing);
    Run(0.6);
    EXPECT_FLOAT_EQ(pop.GetAlpha(), 0);
}

TEST_F(GUIManagerCoins, ARepeatedPopTextRunsItsOwnShowAndLeavesTheSingleShotAlone) {
    Text& pop = *gui->PopupText();
    gui->PopText("Combo!", true, "not a colour");
    EXPECT_EQ(pop.GetColor(), glm::vec4(1, 1, 1, 0)) << "an unreadable colour gives white";
    EXPECT_FALSE(gui->_popTextOnGoing);
    Run(1.0);
    EXPECT_FLOAT_EQ(pop.GetAlpha(), 1);
    Run(1.6);
    EXPECT_FLOAT_EQ(pop.GetAlpha(), 0);
    EXPECT_FLOAT_EQ(pop.GetTransform().GetLocalScale().x, 0);
}

TEST_F(GUIManagerCoins, TheDimPanelRunsItsActionOnlyWhenItDims) {
    int done = 0;
    EXPECT_FALSE(gui->DoDimBg([&] { ++done; }));
    EXPECT_TRUE(gui->DimBgPanel()->IsActiveSelf());
    Run(0.3);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(gui->DimBgPanel()->GetComponent<Image>()->GetAlpha(), 0.5f);
    gui->DoDimBg([&] { ++done; });
    Run(0.3);
    EXPECT_EQ(done, 1);
    gui->KillDimBg();
    EXPECT_TRUE(gui->DimBgPanel()->IsActiveSelf());
    Run(0.3);
    EXPECT_FALSE(gui->DimBgPanel()->IsActiveSelf());
}

} // namespace
