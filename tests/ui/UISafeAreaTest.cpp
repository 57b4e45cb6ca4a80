// The safe-area helper on the canvases: the child "SafeArea" fitted to the screen's safe area
// from the first frame, no change reported at the start, every canvas re-fitted when the safe
// area changes, a resize reported once, and the first live canvas watching for all of them.
#include "ui/UISafeArea.h"
#include "GuiFixture.h"
#include "platform/ui/RectTransform.h"

namespace {

class SafeArea : public GuiFixture {
protected:
    // A phone 1080 x 2340 with a notch of 132 pixels and a home bar of 60.
    static constexpr ScreenRect NOTCHED{0, 60, 1080, 2340 - 60 - 132};

    void SetUp() override {
        GuiFixture::SetUp();
        UISafeArea::ForgetScreen();
        ASSERT_TRUE(UISafeArea::helpers.empty());
        listener = UISafeArea::OnResolutionOrOrientationChanged.AddListener([this] { ++screenChanges; });
    }
    void TearDown() override {
        UISafeArea::OnResolutionOrOrientationChanged.RemoveListener(listener);
        GuiFixture::TearDown();
        UISafeArea::ForgetScreen();
    }

    // A small canvas of its own with the helper and a "SafeArea" child.
    UISafeArea& SmallCanvas(const std::string& name) {
        auto t = Template::FromJson(nlohmann::json::parse(R"({
            "name": "Small",
            "components": [ { "type": "Canvas" }, { "type": "UISafeArea" } ],
            "children": [ { "name": "SafeArea", "components": [ { "type": "RectTransform",
                "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } ] } ] })"),
                                    "Tests/SmallCanvas");
        GameObject& canvas = scene.Instantiate(*t);
        canvas.name = name;
        return *canvas.GetComponent<UISafeArea>();
    }
    static RectTransform& SafeRect(UISafeArea& helper) { return *helper.safeAreaTransform; }
    static void ExpectFitted(UISafeArea& helper, const ScreenRect& area, float w, float h) {
        RectTransform& r = SafeRect(helper);
        EXPECT_NEAR(r.anchorMin.x, area.x / w, 1e-6f);
        EXPECT_NEAR(r.anchorMin.y, area.y / h, 1e-6f);
        EXPECT_NEAR(r.anchorMax.x, (area.x + area.width) / w, 1e-6f);
        EXPECT_NEAR(r.anchorMax.y, (area.y + area.height) / h, 1e-6f);
    }

    int listener = 0;
    int screenChanges = 0;
};

TEST_F(SafeArea, TheFirstWakeUpRecordsTheScreenSoNoChangeIsReportedAtTheStart) {
    Screen::SetSize(1080, 2340);
    Screen::SetSafeArea(NOTCHED);
    UISafeArea& helper = SmallCanvas("A");
    EXPECT_EQ(UISafeArea::lastOrientation, ScreenOrientation::Portrait) << "not the landscape it started with";
    EXPECT_EQ(UISafeArea::lastResolution, glm::vec2(1080, 2340));
    EXPECT_EQ(UISafeArea::lastSafeArea, NOTCHED);
    ExpectFitted(helper, NOTCHED, 1080, 2340);
    test_support::RunFrames(scene, 5);
    EXPECT_EQ(screenChanges, 0);
    ExpectFitted(helper, NOTCHED, 1080, 2340);
}

TEST_F(SafeArea, TheHudOfTheMainCanvasSitsBelowTheNotchAndAboveTheHomeBar) {
    Screen::SetSafeArea({0, 60, 720, 1140});
    Build();
    EnterMainMenu();
    const Rect coins = Find("CollectibleSection").GetComponent<RectTransform>()->ScreenRect();
    EXPECT_LE(coins.YMax(), 1200.0f + 1e-3f);
    EXPECT_GT(coins.YMax(), 1200.0f - 60.0f) << "still at the top of what is visible";
    const Rect safe = Find("SafeArea").GetComponent<RectTransform>()->ScreenRect();
    EXPECT_NEAR(safe.YMin(), 60.0f, 1e-3f);
    EXPECT_NEAR(safe.YMax(), 1200.0f, 1e-3f);
}

TEST_F(SafeArea, ASafeAreaChangeRefitsEveryCanvasAndFiresNoEvent) {
    UISafeArea& a = SmallCanvas("A");
    UISafeArea& b = SmallCanvas("B");
    test_support::RunFrames(scene, 2);
    const ScreenRect landscapeNotch{132, 0, 720 - 132 - 40, 1280};
    Screen::SetSafeArea(landscapeNotch);
    test_support::RunFrames(scene, 1);
    ExpectFitted(a, landscapeNotch, 720, 1280);
    ExpectFitted(b, landscapeNotch, 720, 1280);
    EXPECT_EQ(screenChanges, 0);
}

TEST_F(SafeArea, AResizeFiresTheEventOnceAndLeavesTheFitAlone) {
    UISafeArea& a = SmallCanvas("A");
    SmallCanvas("B");
    test_support::RunFrames(scene, 1);
    const glm::vec2 min = SafeRect(a).anchorMin, max = SafeRect(a).anchorMax;
    Screen::SetSize(800, 1280); // a desktop window made wider; the safe area is the whole screen
    test_support::RunFrames(scene, 3);
    EXPECT_EQ(screenChanges, 1) << "one watcher for both canvases";
    EXPECT_EQ(UISafeArea::lastResolution, glm::vec2(800, 1280));
    // The whole-screen safe area grew with the window: that change re-fits, to the whole screen again.
    EXPECT_EQ(SafeRect(a).anchorMin, min);
    EXPECT_EQ(SafeRect(a).anchorMax, max);
}

TEST_F(SafeArea, OnlyTheFirstCanvasWatchesAndTheNextTakesOverWhenItIsDestroyed) {
    UISafeArea& a = SmallCanvas("A");
    UISafeArea& b = SmallCanvas("B");
    ASSERT_EQ(UISafeArea::helpers, (std::vector<UISafeArea*>{&a, &b}));
    test_support::RunFrames(scene, 1);

    // With the first one switched off nobody watches: the second only takes part.
    a.SetEnabled(false);
    Screen::SetSafeArea(NOTCHED);
    test_support::RunFrames(scene, 2);
    EXPECT_EQ(SafeRect(b).anchorMin, glm::vec2(0.0f));

    scene.Destroy(a.GetGameObject());
    test_support::RunFrames(scene, 1);
    ASSERT_EQ(UISafeArea::helpers, (std::vector<UISafeArea*>{&b}));
    test_support::RunFrames(scene, 1);
    ExpectFitted(b, NOTCHED, 720, 1280);
}

TEST_F(SafeArea, ACanvasWithoutASafeAreaChildIsLeftAlone) {
    auto t = Template::FromJson(nlohmann::json::parse(R"({
        "name": "Plain", "components": [ { "type": "Canvas" }, { "type": "UISafeArea" } ] })"),
                                "Tests/PlainCanvas");
    UISafeArea& plain = *scene.Instantiate(*t).GetComponent<UISafeArea>();
    UISafeArea& other = SmallCanvas("B");
    EXPECT_FALSE(plain.safeAreaTransform);
    Screen::SetSafeArea(NOTCHED);
    test_support::RunFrames(scene, 2);
    ExpectFitted(other, NOTCHED, 720, 1280);
    EXPECT_EQ(scene.ErrorCount(), 0);
}

} // namespace
