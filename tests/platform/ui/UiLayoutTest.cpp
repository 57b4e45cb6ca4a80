// Anchored layout of the canvas on the phones the game meets, and with a notch.
#include "UiFixture.h"
#include "platform/resources/Template.h"
#include <nlohmann/json.hpp>

namespace {

struct ScreenCase {
    int width, height;
    float scale;
};

void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 0.01f);
    EXPECT_NEAR(r.y, y, 0.01f);
    EXPECT_NEAR(r.width, w, 0.01f);
    EXPECT_NEAR(r.height, h, 0.01f);
}

class UiLayoutTest : public UiFixture, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(UiLayoutTest, AnchoredElementsFollowTheirCornersOnEveryScreen) {
    const ScreenCase c = GetParam();
    RectTransform& topBar = Element("TopBar", nullptr, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, {600, 100}, {0, -40});
    RectTransform& corner = Element("Corner", nullptr, {0, 0}, {0, 0}, {0, 0}, {200, 80}, {20, 20});
    RectTransform& stretched = Element("Panel", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -40}, {0, 0});
    Resize(c.width, c.height);

    const float s = c.scale;
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), s);
    ExpectRect(topBar.ScreenRect(), c.width * 0.5f - 300 * s, c.height - (40 + 100) * s, 600 * s, 100 * s);
    ExpectRect(corner.ScreenRect(), 20 * s, 20 * s, 200 * s, 80 * s);
    ExpectRect(stretched.ScreenRect(), 20 * s, 20 * s, c.width - 40 * s, c.height - 40 * s);
    // The anchored values the designer set are what the game reads back, whatever the screen.
    EXPECT_EQ(topBar.GetAnchoredPosition(), glm::vec2(0, -40));
    EXPECT_EQ(corner.GetAnchoredPosition(), glm::vec2(20, 20));
}

INSTANTIATE_TEST_SUITE_P(Phones, UiLayoutTest,
                         ::testing::Values(ScreenCase{720, 1280, 1.0f}, ScreenCase{1080, 1920, 1.5f},
                                           ScreenCase{1080, 2340, 1.5f}, ScreenCase{1280, 720, 720.0f / 1280.0f}));

using UiLayout = UiFixture;

TEST_F(UiLayout, TallerPhonesGiveTheExtraHeightToTheCanvas) {
    Resize(1080, 2340);
    // The width is matched: 720 units across, and more than 1280 up.
    EXPECT_NEAR(canvas->Size().x, 720.0f, 0.01f);
    EXPECT_NEAR(canvas->Size().y, 1560.0f, 0.01f);
    // A squat desktop window still shows the whole reference rectangle.
    Resize(1280, 720);
    EXPECT_GE(canvas->Size().x, 720.0f - 0.01f);
    EXPECT_NEAR(canvas->Size().y, 1280.0f, 0.01f);
}

TEST_F(UiLayout, SafeAreaChildKeepsTheHudBelowTheNotch) {
    Resize(1080, 2340);
    // A notch of 132 pixels at the top and a home bar of 60 at the bottom.
    Screen::SetSafeArea({0, 60, 1080, 2340 - 60 - 132});
    RectTransform& safe = Element("SafeArea", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Fitted as the game's safe-area helper does: anchors are the safe area's share of the canvas.
    const ScreenRect a = Screen::SafeArea();
    const Rect pixels = canvas->PixelRect();
    safe.anchorMin = {a.x / pixels.width, a.y / pixels.height};
    safe.anchorMax = {(a.x + a.width) / pixels.width, (a.y + a.height) / pixels.height};
    RectTransform& coins = Element("Coins", &safe.GetTransform(), {1, 1}, {1, 1}, {1, 1}, {200, 60}, {-20, -20});
    RectTransform& hint = Element("Hint", &safe.GetTransform(), {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {300, 50}, {0, 10});
    canvas->Layout();

    ExpectRect(safe.ScreenRect(), 0, 60, 1080, 2148);
    ExpectRect(coins.ScreenRect(), 1080 - 30 - 300, 2208 - 30 - 90, 300, 90);
    ExpectRect(hint.ScreenRect(), 540 - 225, 60 + 15, 450, 75);
}

TEST_F(UiLayout, ElementMovedByItsTransformKeepsThatPlaceThroughAResize) {
    RectTransform& top = Element("Top", nullptr, {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {100, 100}, {0, -100});
    Transform& t = top.GetTransform();
    canvas->Layout();
    EXPECT_NEAR(t.GetLocalPosition().y, 640 - 100, 0.01f); // local: relative to the canvas centre
    // A tween or game code moves it through the Transform, as any object.
    t.SetLocalPosition({30, 500, 2});
    canvas->Layout();
    EXPECT_EQ(top.GetAnchoredPosition(), glm::vec2(30, -140));
    // A taller screen: the element stays 140 below the top, and its depth is left alone.
    Resize(720, 1440);
    EXPECT_NEAR(t.GetLocalPosition().y, 720 - 140, 0.01f);
    EXPECT_FLOAT_EQ(t.GetLocalPosition().z, 2.0f);
    EXPECT_NEAR(t.GetPosition().y, 1440 - 140, 0.01f);
}

TEST_F(UiLayout, CopyPlacedAtAScreenPointStaysThereWhateverItsAnchors) {
    // A flying coin: a new element takes the icon's anchors, then is put at the thief's screen point.
    RectTransform& coin = Box("CoinCopy", {0, 0}, {64, 64});
    coin.anchorMin = coin.anchorMax = {1, 1};
    coin.GetTransform().SetPosition({200, 300, 0});
    canvas->Layout();
    EXPECT_NEAR(coin.GetTransform().GetPosition().x, 200, 1e-3f);
    EXPECT_NEAR(coin.GetTransform().GetPosition().y, 300, 1e-3f);
    EXPECT_EQ(coin.GetAnchoredPosition(), glm::vec2(200 - 720, 300 - 1280));
    // New anchors alone move it with them, keeping the anchored position.
    coin.anchorMin = coin.anchorMax = {0, 0};
    canvas->Layout();
    EXPECT_NEAR(coin.GetTransform().GetPosition().x, 200 - 720, 1e-3f);
}

TEST_F(UiLayout, WorldPositionsBelowTheCanvasAreScreenPixels) {
    Resize(1080, 1920);
    RectTransform& icon = Box("Icon", {100, 200}, {50, 50});
    canvas->Layout();
    EXPECT_NEAR(icon.GetTransform().GetPosition().x, 540 + 150, 0.01f);
    EXPECT_NEAR(icon.GetTransform().GetPosition().y, 960 + 300, 0.01f);
    // Placing at a screen point (a flying coin from the thief's screen position) is a world move.
    icon.GetTransform().SetPosition({100, 100, 0});
    canvas->Layout();
    EXPECT_NEAR(icon.GetTransform().GetPosition().x, 100, 0.01f);
    EXPECT_NEAR(icon.GetTransform().GetPosition().y, 100, 0.01f);
    EXPECT_NEAR(canvas->ScreenToCanvasPoint({100, 100}).x, (100 - 540) / 1.5f, 0.01f);
    EXPECT_NEAR(canvas->CanvasToScreenPoint({0, 0}).y, 960, 0.01f);
}

TEST_F(UiLayout, CornersFollowScaleAndTurn) {
    RectTransform& box = Box("Box", {0, 0}, {200, 100});
    box.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    ExpectRect(box.ScreenRect(), 360 - 50, 640 - 25, 100, 50);
    box.GetTransform().SetLocalScale({1, 1, 1});
    box.GetTransform().SetLocalEulerAngles({0, 0, 90});
    const auto corners = box.GetWorldCorners();
    // Turned a quarter counter-clockwise, the bottom-left corner goes to the bottom-right.
    EXPECT_NEAR(corners[0].x, 360 + 50, 0.01f);
    EXPECT_NEAR(corners[0].y, 640 - 100, 0.01f);
    EXPECT_TRUE(box.ContainsScreenPoint({360 + 40, 640 + 90}));
    EXPECT_FALSE(box.ContainsScreenPoint({360 + 90, 640 + 40}));
}

TEST_F(UiLayout, TemplatePositionIsTheAnchoredPositionAndNamesAreSearchable) {
    const nlohmann::json j = nlohmann::json::parse(R"({
      "name": "Menu",
      "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } ],
      "children": [
        { "name": "SafeArea",
          "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } ],
          "children": [
            { "name": "Levels", "position": [0, -150, 0],
              "components": [ { "type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "sizeDelta": [600, 160] } ],
              "children": [ { "name": "LevelBox3", "active": false, "components": [ { "type": "RectTransform" } ] } ] }
          ] }
      ] })");
    auto t = Template::FromJson(j, "Tests/Menu");
    GameObject& menu = scene.Instantiate(*t, &canvas->GetTransform());
    Resize(1080, 2340);

    Transform* levels = menu.GetTransform().Find("SafeArea/Levels");
    ASSERT_NE(levels, nullptr);
    auto* rect = levels->GetGameObject().GetComponent<RectTransform>();
    EXPECT_EQ(rect->GetAnchoredPosition(), glm::vec2(0, -150));
    ExpectRect(rect->ScreenRect(), 540 - 450, 2340 - 225 - 120, 900, 240);
    // Found by name anywhere below the canvas, inactive ones too.
    Transform* box = Canvas::FindDeep(canvas->GetTransform(), "LevelBox3");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->GetGameObject().IsActiveSelf());
    EXPECT_EQ(Canvas::FindDeep(canvas->GetTransform(), "Nope"), nullptr);
}

} // namespace
