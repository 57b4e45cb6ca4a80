// The text engine: rich-text tags, line breaks, alignment and bounds, with the game's font.
#include "platform/text/TextLayout.h"
#include "platform/scene/Scene.h"
#include "platform/text/Font.h"
#include "platform/text/TextMesh.h"
#include "support/TestGame.h"
#include <gtest/gtest.h>

namespace {

// Lays out short strings with the default font and checks the number, place and style of the glyph
// quads and the bounds of the block. Tests call Layout(), which returns the bounds and refills the
// shared `quads`, so that vector describes only the latest call. With default settings the font
// size is 1 and the block is centred on the origin, which is why sizes can be read in em. The last
// test goes through a TextMesh instead and tells a rebuilt mesh from a reused one by its version
// number.
class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::RegisterAll();
        font = Font::Default();
    }
    TextBounds Layout(const std::string& text, TextSettings s = {}) { return TextLayout::Build(*font, text, s, quads); }

    std::shared_ptr<Font> font;
    std::vector<GlyphQuad> quads;
};

TEST_F(TextLayoutTest, GlyphsComeFromTheAtlasAndSpacesDrawNothing) {
    const auto bounds = Layout("+ 120$");
    EXPECT_EQ(quads.size(), 5u); // the space has no quad
    for (const GlyphQuad& q : quads) {
        EXPECT_LT(q.min.x, q.max.x);
        // uvRect holds the lower corner in x and y and the upper one in z and w, so a glyph with
        // no area in the atlas would fail here.
        EXPECT_GT(q.uvRect.z, q.uvRect.x);
        EXPECT_GT(q.uvRect.w, q.uvRect.y);
    }
    EXPECT_GT(bounds.Size().x, 2.0f); // six characters of about half an em
    EXPECT_LT(bounds.Size().x, 5.0f);
    EXPECT_EQ(bounds.lineCount, 1);
    // Centred on the alignment point and on the anchor.
    EXPECT_NEAR(bounds.min.x, -bounds.max.x, 1e-4f);
    EXPECT_NEAR(bounds.min.y, -bounds.max.y, 1e-4f);
}

TEST_F(TextLayoutTest, SizeColourAndBoldTagsStyleTheirSpan) {
    // Each x gives one quad, so the indexes follow the spans: 0 plain, 1 sized, 2 coloured, 3
    // bold, 4 after the last closing tag.
    Layout("x<size=3>x</size><color=#FF0000>x</color><b>x</b>x");
    ASSERT_EQ(quads.size(), 5u);
    const float plain = quads[0].max.y - quads[0].min.y;
    // Both quads show the same glyph, so their heights differ only by the font size, 3 to 1.
    EXPECT_NEAR((quads[1].max.y - quads[1].min.y) / plain, 3.0f, 1e-3f);
    EXPECT_EQ(quads[1].fontSize, 3.0f);
    EXPECT_EQ(quads[2].color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(quads[3].weight, 1.0f);
    EXPECT_EQ(quads[4].fontSize, 1.0f); // every tag closed again
    EXPECT_EQ(quads[4].color, glm::vec4(1.0f));
    EXPECT_EQ(quads[4].weight, 0.0f);
}

TEST_F(TextLayoutTest, UnknownOrBrokenTagsShowAsText) {
    // A tag that is not understood is drawn character by character: "<size=big>" is 10 glyphs and
    // the x makes 11. Colour names and a closing tag with nothing open count as text too. The last
    // case is a valid tag left open, which is still taken out, leaving the 6 letters of "Stolen".
    struct Case {
        const char* text;
        size_t visible;
    } cases[] = {{"<i>x</i>", 8}, {"<size=big>x", 11}, {"<color=red>x", 12},
                 {"a</b>", 5},    {"<b", 2},           {"<size=55>Stolen", 6}};
    for (const Case& c : cases) {
        Layout(c.text);
        EXPECT_EQ(quads.size(), c.visible) << c.text;
    }
    EXPECT_EQ(TextLayout::StripTags("<size=55>x2</size> <color=#00FF00>ok</color>"), "x2 ok");
    TextSettings plain;
    plain.richText = false;
    // With rich text off even valid tags are drawn: 3 + 1 + 4 characters.
    Layout("<b>x</b>", plain);
    EXPECT_EQ(quads.size(), 8u);
}

TEST_F(TextLayoutTest, LinesBreakAtNewlinesAndWrapBetweenWords) {
    TextSettings s;
    // Fixes the top of the block at y = 0, so further lines grow downwards and the two heights can
    // be compared.
    s.anchor = TextAnchor::Top;
    const auto one = Layout("Pickpocket", s);
    const auto two = Layout("Pick\npocket", s);
    EXPECT_EQ(two.lineCount, 2);
    EXPECT_NEAR(two.max.y, 0.0f, 1e-4f); // the top sits at the anchor
    EXPECT_NEAR(two.Size().y - one.Size().y, font->LineHeight(), 1e-3f);
    s.maxWidth = 3.0f;
    // 23 characters of about half an em make some 11 em, so a limit of 3 em needs at least three
    // lines.
    const auto wrapped = Layout("a bb ccc dd e ff ggg hh", s); // no word is wider than 3 em
    EXPECT_GE(wrapped.lineCount, 3);
    EXPECT_LE(wrapped.Size().x, 3.0f + 1e-4f);
    // A quad may reach a little past the measured line width, hence the slack of 0.2.
    for (const GlyphQuad& q : quads)
        EXPECT_LE(q.max.x, wrapped.max.x + 0.2f);
}

TEST_F(TextLayoutTest, AlignmentMovesEachLine) {
    TextSettings s;
    s.alignment = TextAlignment::Left;
    const auto left = Layout("wide line\nx", s);
    EXPECT_NEAR(left.min.x, 0.0f, 1e-4f);
    // Must be read before the next Layout call refills `quads`. Measuring from the block's own
    // left edge cancels the shift of the whole block, which moves from starting at x = 0 to ending
    // there.
    const float lastLeft = quads.back().min.x - left.min.x;
    s.alignment = TextAlignment::Right;
    const auto right = Layout("wide line\nx", s);
    EXPECT_NEAR(right.max.x, 0.0f, 1e-4f);
    // Within the block the short line moved from the left edge to the right one.
    EXPECT_GT(quads.back().min.x - right.min.x, lastLeft + 2.0f);
}

TEST_F(TextLayoutTest, TextMeshRebuildsOnlyWhenItsTextChanges) {
    GameWorld world{GameWorld::Options::SceneOnly(1)};
    Scene& scene = world.GetScene();
    auto& label = scene.CreateObject("Label").AddComponent<TextMesh>();
    label.text = "+ 120$";
    label.characterSize = 0.5f;
    // The reference is kept across later GetMesh calls, so the checks below see the rebuilt mesh
    // through it.
    const Mesh& mesh = label.GetMesh();
    const uint64_t version = mesh.Version();
    // Four vertices for each of the five visible glyphs; the space adds none.
    EXPECT_EQ(mesh.positions.size(), 5u * 4);
    label.color.a = 0.3f; // fading needs no new layout
    (void)label.GetMesh();
    EXPECT_EQ(mesh.Version(), version);
    label.SetText("+ 80$");
    (void)label.GetMesh();
    EXPECT_GT(mesh.Version(), version);
    EXPECT_EQ(mesh.positions.size(), 4u * 4);
    const TextBounds b = label.GetTextBounds();
    // A characterSize of 0.5 halves the block compared with the same text laid out at size 1.
    EXPECT_LT(b.Size().x, Layout("+ 80$").Size().x * 0.5f + 1e-3f);
}

} // namespace
