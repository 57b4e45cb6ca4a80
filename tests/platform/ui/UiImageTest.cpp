// The geometry of images (fills, nine-slice, aspect) and how the canvas hands it to the renderer.
#include "UiFixture.h"
#include "platform/render/Mesh.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/OverlayOnTop.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiMesh.h"
#include <cmath>

namespace {

// Adds up the triangles, each being half the absolute cross product of two of its sides. Taking
// the absolute value keeps triangles of opposite winding from cancelling out. Overlaps count
// twice, so geometry that folds over itself shows as too much area, and a gap as too little.
float Area(const UiMesh& m) {
    float a = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const glm::vec2 p = m.vertices[m.indices[i]].position, q = m.vertices[m.indices[i + 1]].position,
                        r = m.vertices[m.indices[i + 2]].position;
        a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
    }
    return a;
}

class UiImage : public UiFixture {
protected:
    // The counter gives every image a name of its own. They all sit at the canvas centre, so
    // images made by one test overlap; the drawing tests depend on that.
    Image& MakeImage(glm::vec2 size) {
        return Box("Image" + std::to_string(++count), {0, 0}, size).GetGameObject().AddComponent<Image>();
    }
    // Asks the image for its geometry directly, without the canvas. Positions are therefore
    // relative to the element's centre and not yet screen pixels.
    UiMesh Geometry(Image& image) {
        UiMesh m;
        image.PopulateMesh(m);
        return m;
    }
    int count = 0;
};

// The origin picks the edge where the sweep begins: 0 bottom, 1 right, 2 top, 3 left.
struct RadialCase {
    float amount;
    int origin;
    bool clockwise;
};

class UiRadialFill : public UiImage, public ::testing::WithParamInterface<RadialCase> {};

TEST_P(UiRadialFill, CoversItsShareOfTheRectangle) {
    const RadialCase c = GetParam();
    // The half sizes 100 and 60 appear again as plain numbers in the edge helper and the midpoints
    // below, so this size cannot change alone.
    Image& ring = MakeImage({200, 120});
    ring.type = Image::Type::Filled;
    ring.fillMethod = Image::FillMethod::Radial360;
    ring.fillOrigin = c.origin;
    ring.fillClockwise = c.clockwise;
    ring.SetFillAmount(c.amount);
    const UiMesh m = Geometry(ring);
    // Equal angles cover unequal areas of a rectangle: compare with the swept polygon's area.
    const float start[] = {270, 0, 90, 180};
    // Angles grow counterclockwise with y pointing up, so a clockwise sweep counts down.
    const float dir = c.clockwise ? -1.0f : 1.0f;
    float expected = 0;
    const int steps = 20000;
    // Finds where a ray from the centre leaves the rectangle: the nearer of the vertical and the
    // horizontal side. At 45 degrees these lie at 141.4 and 84.9, so the ray ends at (60, 60). The
    // small lower bound avoids dividing by zero when the ray runs along an axis.
    auto edge = [](float deg) {
        const glm::vec2 d(std::cos(glm::radians(deg)), std::sin(glm::radians(deg)));
        const float t = std::min(100.0f / std::max(std::fabs(d.x), 1e-6f), 60.0f / std::max(std::fabs(d.y), 1e-6f));
        return d * t;
    };
    // Sums thin triangles between the centre and two neighbouring edge points. A quarter fill
    // clockwise from the bottom turns from 270 to 180 degrees and covers the lower left quadrant:
    // 100 x 60 = 6000 of the full 24000.
    for (int i = 0; i < steps; ++i) {
        const float a0 = start[c.origin] + dir * 360.0f * c.amount * i / steps;
        const float a1 = start[c.origin] + dir * 360.0f * c.amount * (i + 1) / steps;
        const glm::vec2 p = edge(a0), q = edge(a1);
        expected += std::fabs(p.x * q.y - p.y * q.x) * 0.5f;
    }
    // The relative part allows for slivers that cut across a corner. The fixed part keeps some
    // tolerance when the expected area is 0.
    EXPECT_NEAR(Area(m), expected, expected * 0.002f + 0.01f);
    // Empty and full fills are left out because the check reads vertex 1 as the first rim point of
    // a partial sweep.
    if (c.amount > 0 && c.amount < 1) {
        // The sweep starts at the origin's edge midpoint.
        const glm::vec2 first = m.vertices[1].position;
        const glm::vec2 mids[] = {{0, -60}, {100, 0}, {0, 60}, {-100, 0}};
        EXPECT_NEAR(first.x, mids[c.origin].x, 1e-3f);
        EXPECT_NEAR(first.y, mids[c.origin].y, 1e-3f);
    }
}

// The amounts take in both limits and stop between different corners: 0.1 from the top ends before
// the first corner, 0.5 passes two, 0.8 three, and 0.999 all four with a thin gap left.
INSTANTIATE_TEST_SUITE_P(Sweeps, UiRadialFill,
                         ::testing::Values(RadialCase{0.0f, 0, true}, RadialCase{0.1f, 2, true},
                                           RadialCase{0.25f, 0, true}, RadialCase{0.5f, 1, false},
                                           RadialCase{0.8f, 3, true}, RadialCase{0.999f, 2, false},
                                           RadialCase{1.0f, 0, true}));

TEST_F(UiImage, HorizontalFillCutsFromItsOrigin) {
    Image& bar = MakeImage({400, 40});
    bar.sprite = MakeSprite(128, 48);
    bar.type = Image::Type::Filled;
    bar.fillMethod = Image::FillMethod::Horizontal;
    // A quarter of 400 is 100 units, so the bar runs from -200 to -100 and shows the first quarter
    // of the sprite.
    bar.SetFillAmount(0.25f);
    UiMesh m = Geometry(bar);
    ASSERT_EQ(m.vertices.size(), 4u);
    EXPECT_FLOAT_EQ(m.vertices[0].position.x, -200);
    EXPECT_FLOAT_EQ(m.vertices[2].position.x, -100);
    EXPECT_FLOAT_EQ(m.vertices[2].uv.x, 0.25f); // the sprite is cut, not squeezed
    // Origin 1 fills from the right: the bar begins at 200 - 100 = 100, and the sprite is cut from
    // 0.75 onwards, so its right end stays in place.
    bar.fillOrigin = 1;
    m = Geometry(bar);
    EXPECT_FLOAT_EQ(m.vertices[0].position.x, 100);
    EXPECT_FLOAT_EQ(m.vertices[0].uv.x, 0.75f);
    // Amounts are clamped to the range 0 to 1. At 3 the bar is just full, and at -1 it has no
    // geometry at all instead of a mirrored one.
    bar.SetFillAmount(3.0f);
    EXPECT_FLOAT_EQ(bar.GetFillAmount(), 1.0f);
    bar.SetFillAmount(-1.0f);
    EXPECT_TRUE(Geometry(bar).Empty());
}

TEST_F(UiImage, SlicedKeepsItsCornersAndShrinksThemWhenSmall) {
    Image& button = MakeImage({400, 120});
    button.sprite = MakeSprite(128, 128, {40, 50, 40, 40});
    button.type = Image::Type::Sliced;
    UiMesh m = Geometry(button);
    // Nine patches with four vertices each; patches do not share vertices, since each has its own
    // quad.
    ASSERT_EQ(m.vertices.size(), 36u);
    // Bottom-left corner quad: the sprite's 40 x 50 corner at full size.
    EXPECT_EQ(m.vertices[0].position, glm::vec2(-200, -60));
    // The corner ends at -200 + 40 across and -60 + 50 up, so the border's first two numbers are
    // its left and bottom widths.
    EXPECT_EQ(m.vertices[2].position, glm::vec2(-160, -10));
    EXPECT_NEAR(m.vertices[2].uv.x, 40.0f / 128, 1e-6f);
    EXPECT_NEAR(Area(m), 400 * 120, 0.01f);
    // Smaller than its corners: they shrink together and nothing folds over.
    button.GetRectTransform()->sizeDelta = {60, 60};
    // The corners ask for 40 + 40 = 80 units across and 50 + 40 = 90 up, but only 60 are there. At
    // full size they would overlap and the area would exceed 3600.
    m = Geometry(button);
    EXPECT_NEAR(Area(m), 60 * 60, 0.01f);
    // The area alone could hide a patch that sticks out while another is missing, so every vertex
    // is also held within half the size.
    for (const UiVertex& v : m.vertices) {
        EXPECT_LE(std::fabs(v.position.x), 30.0f + 1e-4f);
        EXPECT_LE(std::fabs(v.position.y), 30.0f + 1e-4f);
    }
    // No hole in the middle unless asked.
    button.fillCenter = false;
    // The button gets its large size back so that there is a middle to leave out. Eight patches
    // remain, which makes 32 vertices.
    button.GetRectTransform()->sizeDelta = {400, 120};
    EXPECT_EQ(Geometry(button).vertices.size(), 32u);
}

TEST_F(UiImage, PreserveAspectFitsInsideTheRectangle) {
    Image& flag = MakeImage({200, 200});
    flag.sprite = MakeSprite(64, 44);
    flag.preserveAspect = true;
    // The width limits the fit: 200 / 64 = 3.125 is less than 200 / 44, so the flag becomes 200 x
    // 137.5. It is centred, which puts its lower edge at -68.75.
    const UiMesh m = Geometry(flag);
    EXPECT_FLOAT_EQ(m.vertices[0].position.x, -100);
    EXPECT_NEAR(m.vertices[2].position.y - m.vertices[0].position.y, 200 * 44.0f / 64.0f, 1e-3f);
    EXPECT_NEAR(m.vertices[0].position.y, -100 * 44.0f / 64.0f, 1e-3f);
    // The element takes the sprite's own size in pixels, 64 x 44.
    flag.SetNativeSize();
    EXPECT_EQ(flag.GetRectTransform()->Size(), glm::vec2(64, 44));
}

// --- drawing --------------------------------------------------------------------------------

TEST_F(UiImage, CanvasDrawsInHierarchyOrderAndSharesDrawsBySprite) {
    auto panel = MakeSprite(96, 96, {32, 32, 32, 32});
    auto coin = MakeSprite(128, 128);
    // All four images overlap at the centre. So d cannot join the draw of a and b although it has
    // their sprite: it would then end up under c.
    Image& a = MakeImage({100, 100});
    a.sprite = panel;
    Image& b = MakeImage({100, 100});
    b.sprite = panel;
    Image& c = MakeImage({50, 50});
    c.sprite = coin;
    Image& d = MakeImage({50, 50});
    d.sprite = panel;
    OverlayList list;
    events.Overlay().CollectOverlay(scene, list);
    ASSERT_EQ(list.Items().size(), 3u); // a and b together, then c, then d on top of c
    EXPECT_EQ(list.Items()[0].texture, panel->texture.get());
    // Two quads of six indices each show that a and b were merged into one mesh.
    EXPECT_EQ(list.Items()[0].mesh->indices.size(), 12u);
    EXPECT_EQ(list.Items()[1].texture, coin->texture.get());
    EXPECT_EQ(list.Items()[2].texture, panel->texture.get());
    // Vertices are screen pixels.
    EXPECT_EQ(list.Items()[1].mesh->positions[0], glm::vec3(360 - 25, 640 - 25, 0));
}

TEST_F(UiImage, SideBySideButtonsShareTheirDrawsButOverlapsKeepTheirOrder) {
    auto pill = MakeSprite(160, 96);
    auto addButton = [&](const std::string& name, glm::vec2 at) {
        Image& body = Box(name, at, {200, 100}).GetGameObject().AddComponent<Image>();
        body.sprite = pill;
        Text& caption =
            Box(name + "Label", {0, 0}, {200, 100}, &body.GetTransform()).GetGameObject().AddComponent<Text>();
        caption.text = name;
    };
    // The centres are 240 apart and the buttons 200 wide, which leaves gaps of 40. As no button
    // touches another, drawing all bodies before all captions looks the same and needs two draws
    // instead of six.
    for (int i = 0; i < 3; ++i)
        addButton("B" + std::to_string(i), {-240.0f + 240.0f * i, 0});
    OverlayList list;
    events.Overlay().CollectOverlay(scene, list);
    ASSERT_EQ(list.Items().size(), 2u); // every body, then every caption
    EXPECT_EQ(list.Items()[0].texture, pill->texture.get());
    EXPECT_EQ(list.Items()[0].mesh->indices.size(), 3u * 6u);

    // A panel laid over the first button hides its caption, and a label on the panel shows:
    // the panel cannot join the bodies' draw, the label cannot join the captions'.
    Image& panel = Box("Panel", {-240, 0}, {220, 120}).GetGameObject().AddComponent<Image>();
    // The panel has a texture of its own and is larger than the button by 20 units each way, so it
    // covers both the body and the caption.
    panel.sprite = MakeSprite(96, 96);
    Box("PanelLabel", {0, 0}, {200, 100}, &panel.GetTransform()).GetGameObject().AddComponent<Text>().text = "OK";
    // The list is used again, so it is emptied first; otherwise the count would include the draws
    // of the first pass.
    list.Clear();
    events.Overlay().CollectOverlay(scene, list);
    // The order is bodies, captions, panel, panel label. Moving the panel's label into the
    // captions' draw would save one, but the panel would then hide it.
    ASSERT_EQ(list.Items().size(), 4u);
    EXPECT_EQ(list.Items()[0].texture, pill->texture.get());
    EXPECT_EQ(list.Items()[2].texture, panel.sprite->texture.get());
    EXPECT_EQ(list.Items()[3].mesh->indices.size(), 2u * 6u); // the panel's label, drawn last
}

TEST_F(UiImage, HiddenAndFadedGraphicsAreNotDrawnAndGroupsFade) {
    RectTransform& section = Box("LevelsSection", {0, 0}, {400, 400});
    CanvasGroup& group = section.GetGameObject().AddComponent<CanvasGroup>();
    Image& box = Box("LevelBox1", {0, 0}, {100, 100}, &section.GetTransform()).GetGameObject().AddComponent<Image>();
    Image& key = Box("Level1KeyIcon", {0, 0}, {50, 50}, &section.GetTransform()).GetGameObject().AddComponent<Image>();
    key.SetAlpha(0); // faded out
    group.alpha = 0.5f;
    box.color = {1, 0.5f, 0, 0.8f};
    OverlayList list;
    events.Overlay().CollectOverlay(scene, list);
    // Only the box counts. The key has alpha 0 and is dropped before any geometry is made, unlike
    // in hit testing, where a transparent image still takes taps.
    EXPECT_EQ(events.Overlay().LastGraphicCount(), 1);
    ASSERT_EQ(list.Items().size(), 1u);
    // The group's alpha multiplies the colour's own, 0.8 x 0.5 = 0.4, and leaves red, green and
    // blue as they are.
    EXPECT_EQ(list.Items()[0].mesh->colors[0], glm::vec4(1, 0.5f, 0, 0.4f));
    list.Clear();
    // Turning off the parent is enough to hide the images below it.
    section.GetGameObject().SetActive(false);
    events.Overlay().CollectOverlay(scene, list);
    EXPECT_TRUE(list.Items().empty());
}

TEST_F(UiImage, DropShadowDrawsBehindAndSwitchesOff) {
    Image& frame = MakeImage({160, 160});
    Shadow& shadow = frame.GetGameObject().AddComponent<Shadow>();
    shadow.effectDistance = {0, -8};
    OverlayList list;
    events.Overlay().CollectOverlay(scene, list);
    const Mesh& m = *list.Items()[0].mesh;
    // The shadow is a second copy of the quad in the same mesh, so it costs no extra draw. Within
    // one mesh the order of the quads decides what lies on top.
    ASSERT_EQ(m.positions.size(), 8u);
    // The lower left corner of the image is at 640 - 80 = 560, and the offset of -8 moves the
    // shadow's to 552.
    EXPECT_EQ(m.positions[0], glm::vec3(360 - 80, 640 - 88, 0)); // the shadow first, so below
    EXPECT_EQ(m.colors[0], shadow.effectColor);
    EXPECT_EQ(m.positions[4], glm::vec3(360 - 80, 640 - 80, 0));
    shadow.SetEnabled(false);
    list.Clear();
    events.Overlay().CollectOverlay(scene, list);
    EXPECT_EQ(list.Items()[0].mesh->positions.size(), 4u);
}

TEST_F(UiImage, LabelsDrawWithTheFontAndTheTextMaterial) {
    Image& panel = MakeImage({300, 100});
    Text& label = Box("Label", {0, 0}, {300, 100}, &panel.GetTransform()).GetGameObject().AddComponent<Text>();
    label.text = "<b>HATS</b>";
    OverlayList list;
    events.Overlay().CollectOverlay(scene, list);
    ASSERT_EQ(list.Items().size(), 2u);
    // Four letters make four quads: the tags set the style and must not be drawn as characters.
    EXPECT_EQ(list.Items()[1].mesh->indices.size(), 4u * 6u);
    // Text needs a material of its own, so a label never shares a draw with an image.
    EXPECT_NE(list.Items()[1].material, list.Items()[0].material);
    EXPECT_FLOAT_EQ(list.Items()[1].mesh->normals[0].x, 1.0f); // bold stroke for the text shader
}

} // namespace

TEST_F(UiImage, ASubtreeMarkedOnTopDrawsOverLaterSiblingsWithItsGroupsAlpha) {
    // The coin counter (a pill and its icon) under a faded section, then a backdrop created
    // later over the whole screen: marked on top, the counter still draws last, still faded.
    auto pill = MakeSprite(160, 96);
    auto coin = MakeSprite(64, 64);
    auto backdrop = MakeSprite(8, 8);
    RectTransform& section = Box("SafeArea", {0, 0}, {720, 1280});
    // The fade sits on the section, above the element that is marked later, to show that alpha
    // still comes down from outside the marked part.
    section.GetGameObject().AddComponent<CanvasGroup>().alpha = 0.5f;
    RectTransform& counter = Box("CollectibleSection", {0, 0}, {200, 80}, &section.GetTransform());
    counter.GetGameObject().AddComponent<Image>().sprite = pill;
    Image& icon =
        Box("CollectibleIcon", {-60, 0}, {60, 60}, &counter.GetTransform()).GetGameObject().AddComponent<Image>();
    icon.sprite = coin;
    Image& dim = Box("ShadowDimBg", {0, 0}, {720, 1280}).GetGameObject().AddComponent<Image>();
    dim.sprite = backdrop;

    OverlayList list;
    events.Overlay().CollectOverlay(scene, list);
    ASSERT_EQ(list.Items().size(), 3u); // in hierarchy order the backdrop hides the counter
    EXPECT_EQ(list.Items()[2].texture, backdrop->texture.get());

    // The mark goes on the counter alone, yet its icon has to move with it. Inside the lifted part
    // the usual order holds, so the pill stays under the coin.
    auto& onTop = counter.GetGameObject().AddComponent<OverlayOnTop>();
    list.Clear();
    events.Overlay().CollectOverlay(scene, list);
    ASSERT_EQ(list.Items().size(), 3u);
    EXPECT_EQ(list.Items()[0].texture, backdrop->texture.get());
    EXPECT_EQ(list.Items()[1].texture, pill->texture.get());
    EXPECT_EQ(list.Items()[2].texture, coin->texture.get());
    // Only the drawing order changes, not the place in the hierarchy, so the counter keeps the
    // alpha of 0.5 from the section above it.
    EXPECT_FLOAT_EQ(list.Items()[1].mesh->colors[0].a, 0.5f); // the section's fade still applies

    // Switched off, the hierarchy's order is back.
    onTop.SetEnabled(false);
    // The component is still attached, so this pass shows that its enabled state is read each time
    // the overlay is collected.
    list.Clear();
    events.Overlay().CollectOverlay(scene, list);
    ASSERT_EQ(list.Items().size(), 3u);
    EXPECT_EQ(list.Items()[2].texture, backdrop->texture.get());
}
