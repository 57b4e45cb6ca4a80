// Anchored layout of the canvas on the phones the game meets, and with a notch.
#include "UiFixture.h"
#include "platform/resources/Template.h"
#include "platform/ui/GridLayoutGroup.h"
#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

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

// The canvas lays out again only after something it depends on changed, and then in the frame
// that follows the change (before that frame draws or takes the pointer); what it finds is what
// a full layout from scratch finds.
struct LayoutChange {
    const char* name;
    std::function<void(class UiChangeTest&)> change;
    std::function<void(class UiChangeTest&)> prepare = nullptr; // before the settled frames
};

class UiChangeTest : public UiFixture, public ::testing::WithParamInterface<LayoutChange> {
public:
    using UiFixture::canvas;
    using UiFixture::Element;
    using UiFixture::scene;
    void SetUp() override {
        UiFixture::SetUp();
        panel = &Element("Panel", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -40});
        other = &Element("Other", nullptr, {0, 0}, {0, 0}, {0, 0}, {200, 200}, {10, 10});
        badge = &Element("Badge", &panel->GetTransform(), {1, 1}, {1, 1}, {1, 1}, {50, 50}, {0, 0});
        row = &Element("Row", &panel->GetTransform(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 100}, {0, 0});
        grid = &row->GetGameObject().AddComponent<GridLayoutGroup>();
        grid->cellSize = {100, 100};
        for (int i = 0; i < 3; ++i)
            cells.push_back(&Element("Cell" + std::to_string(i), &row->GetTransform()));
    }
    // Where everything was placed and how large, as drawing reads it.
    std::vector<float> Placed() const {
        std::vector<float> out;
        std::vector<const RectTransform*> all{panel, other, badge, row};
        all.insert(all.end(), cells.begin(), cells.end());
        for (const RectTransform* r : all) {
            const glm::vec3 p = r->GetTransform().GetPosition();
            const Rect rect = r->LaidOutRect();
            out.insert(out.end(), {p.x, p.y, rect.width, rect.height});
        }
        return out;
    }

    RectTransform *panel = nullptr, *other = nullptr, *badge = nullptr, *row = nullptr;
    GridLayoutGroup* grid = nullptr;
    std::vector<RectTransform*> cells;
};

TEST_P(UiChangeTest, LaysOutInTheNextFrameOnlyAfterAChange) {
    if (GetParam().prepare) GetParam().prepare(*this);
    test_support::RunFrames(scene, 2);
    const int passes = canvas->LayoutCount();
    test_support::RunFrames(scene, 3);
    EXPECT_EQ(canvas->LayoutCount(), passes) << "nothing changed";
    const std::vector<float> before = Placed();

    GetParam().change(*this);
    test_support::RunFrames(scene, 1);
    EXPECT_GT(canvas->LayoutCount(), passes);
    const std::vector<float> after = Placed();
    EXPECT_NE(after, before);
    // Laid out from scratch, nothing moves any further.
    scene.CountLayoutChange();
    canvas->Layout();
    EXPECT_EQ(Placed(), after);
}

// Each scene counts its own layout changes: a move below one scene's canvas lays that canvas
// out again and leaves another scene's canvas as it was, and the other way round.
TEST_F(UiLayout, AChangeInOneSceneLeavesAnotherScenesCanvasAlone) {
    Scene far(2);
    GameObject& farRoot = far.CreateObject("Canvas");
    farRoot.AddComponent<RectTransform>();
    Canvas& farCanvas = farRoot.AddComponent<Canvas>();
    GameObject& farBox = far.CreateObject("FarBox", &farRoot.GetTransform());
    farBox.AddComponent<RectTransform>();
    RectTransform& near = Box("NearBox", {0, 0}, {100, 100});
    canvas->Layout();
    farCanvas.Layout();
    const int nearPasses = canvas->LayoutCount(), farPasses = farCanvas.LayoutCount();

    near.GetTransform().SetLocalPosition({30, 40, 0});
    canvas->Layout();
    farCanvas.Layout();
    EXPECT_EQ(canvas->LayoutCount(), nearPasses + 1);
    EXPECT_EQ(farCanvas.LayoutCount(), farPasses) << "a move in the other scene";

    farBox.GetTransform().SetLocalPosition({-30, 0, 0});
    canvas->Layout();
    farCanvas.Layout();
    EXPECT_EQ(canvas->LayoutCount(), nearPasses + 1) << "a move in the other scene";
    EXPECT_EQ(farCanvas.LayoutCount(), farPasses + 1);
    EXPECT_EQ(farBox.GetComponent<RectTransform>()->GetAnchoredPosition(), glm::vec2(-30, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, UiChangeTest,
    ::testing::Values(
        LayoutChange{"PanelSize",
                     [](UiChangeTest& t) {
                         t.panel->sizeDelta = {-200, -300};
                     }},
        LayoutChange{"PanelAnchors",
                     [](UiChangeTest& t) {
                         t.panel->anchorMax = {0.5f, 1};
                     }},
        LayoutChange{"PanelPivot",
                     [](UiChangeTest& t) {
                         t.panel->pivot = {0, 0};
                     }},
        LayoutChange{"Screen", [](UiChangeTest&) { Screen::SetSize(1080, 2340); }},
        LayoutChange{"Reparented",
                     [](UiChangeTest& t) { t.badge->GetTransform().SetParent(&t.other->GetTransform(), false); }},
        LayoutChange{"PanelMoved",
                     [](UiChangeTest& t) {
                         t.panel->GetTransform().SetLocalPosition({30, 40, 0});
                     }},
        LayoutChange{"CellSwitchedOff", [](UiChangeTest& t) { t.cells[0]->GetGameObject().SetActive(false); }},
        LayoutChange{"CellDestroyed",
                     [](UiChangeTest& t) {
                         t.scene.Destroy(t.cells[0]->GetGameObject());
                         t.cells.erase(t.cells.begin());
                     }},
        LayoutChange{"CellsReordered", [](UiChangeTest& t) { t.cells[2]->GetTransform().SetSiblingIndex(0); }},
        LayoutChange{"GridSettings",
                     [](UiChangeTest& t) {
                         t.grid->spacing = {20, 0};
                     }},
        LayoutChange{"GridSwitchedOn", [](UiChangeTest& t) { t.grid->SetEnabled(true); },
                     [](UiChangeTest& t) {
                         // Off, and a cell moved away by hand meanwhile.
                         t.grid->SetEnabled(false);
                         t.canvas->Layout();
                         t.cells[0]->GetTransform().SetLocalPosition({-300, 0, 0});
                     }},
        LayoutChange{"NewCell",
                     [](UiChangeTest& t) {
                         t.cells.insert(t.cells.begin(), &t.Element("New", &t.row->GetTransform()));
                         t.cells[0]->GetTransform().SetSiblingIndex(0);
                     }}),
    [](const ::testing::TestParamInfo<LayoutChange>& info) { return std::string(info.param.name); });

} // namespace
