// Labels: rich-text tags, malformed tags shown as written, alignment and the text bounds the
// shop, the pop-up and the name tags read.
#include "UiFixture.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiMesh.h"

namespace {

// Checks text measurement and mesh building on labels made by one helper. Label creates a uniquely
// numbered box with a Text on it, centred and non-wrapping unless a test changes that. The tests
// then alter fields directly and read bounds, edges, font size or vertices back, with no layout
// call in between, so those reads have to reflect the current fields. Bounds are measured from the
// centre of the box, with y upwards.
class UiText : public UiFixture {
protected:
    Text& Label(const std::string& s, glm::vec2 size = {400, 100},
                Text::Anchor alignment = Text::Anchor::MiddleCenter) {
        RectTransform& r = Box("Label" + std::to_string(++count), {0, 0}, size);
        Text& t = r.GetGameObject().AddComponent<Text>();
        t.text = s;
        t.alignment = alignment;
        t.horizontalOverflow = Text::Overflow::Overflow;
        return t;
    }
    int count = 0;
};

TEST_F(UiText, WiderTextGivesWiderBounds) {
    const float one = Label("8").GetTextBounds().Size().x;
    const float four = Label("8888").GetTextBounds().Size().x;
    const float grouped = Label("10,000").GetTextBounds().Size().x;
    EXPECT_GT(one, 0);
    // Holds because repeated digits advance by the same width; half a unit is allowed for
    // rounding.
    EXPECT_NEAR(four, 4 * one, 0.5f);
    EXPECT_GT(grouped, Label("2,000").GetTextBounds().Size().x);
    EXPECT_EQ(Label("").GetTextBounds().Size().x, 0.0f);
}

TEST_F(UiText, AlignmentPutsTheTextAgainstItsEdge) {
    Text& left = Label("Owned", {400, 100}, Text::Anchor::MiddleLeft);
    Text& centre = Label("Owned", {400, 100}, Text::Anchor::MiddleCenter);
    Text& right = Label("Owned", {400, 100}, Text::Anchor::MiddleRight);
    Text& top = Label("Owned", {400, 100}, Text::Anchor::UpperCenter);
    // A 400 wide box centred on zero has its left edge at -200 and its right edge at 200.
    EXPECT_NEAR(left.TextMinX(), -200.0f, 1e-3f);
    EXPECT_NEAR(right.GetTextBounds().max.x, 200.0f, 1e-3f);
    EXPECT_NEAR(centre.GetTextBounds().min.x, -centre.GetTextBounds().max.x, 1e-3f);
    // Half of the 100 height: the text's top touches the box's top edge.
    EXPECT_NEAR(top.GetTextBounds().max.y, 50.0f, 1e-3f);
    // A longer price moves a centred label's left edge further left (where the coin icon goes).
    Text& price = Label("2,000");
    const float before = price.TextMinX();
    price.text = "10,000";
    EXPECT_LT(price.TextMinX(), before);
}

TEST_F(UiText, FirstCharacterTopLeftSitsAtTheStartOfTheFirstLine) {
    Text& t = Label("Big\nTony", {400, 300}, Text::Anchor::UpperLeft);
    const TextBounds b = t.GetTextBounds();
    const glm::vec2 corner = t.FirstCharacterTopLeft();
    EXPECT_EQ(b.lineCount, 2);
    EXPECT_GE(corner.x, b.min.x);
    // The corner may lie slightly inside the bounds, so a small margin is accepted instead of
    // equality.
    EXPECT_LT(corner.x, b.min.x + 10);
    EXPECT_LE(corner.y, b.max.y);
    EXPECT_GT(corner.y, b.max.y - 0.5f * t.fontSize);
}

TEST_F(UiText, TagsChangeTheLookAndAreNotShown) {
    const TextBounds plain = Label("SKIP").GetTextBounds();
    const TextBounds sized = Label("<size=55>SKIP</size>").GetTextBounds();
    const TextBounds bold = Label("<b>SKIP</b>").GetTextBounds();
    const TextBounds coloured = Label("<color=#FF0000>SKIP</color>").GetTextBounds();
    // The ratio relies on a default font size of 40: size 55 makes the word 1.375 times as wide.
    EXPECT_NEAR(sized.Size().x, plain.Size().x * 55.0f / 40.0f, 0.5f);
    EXPECT_GT(sized.Size().y, plain.Size().y);
    EXPECT_GT(bold.Size().x, plain.Size().x);
    EXPECT_NEAR(coloured.Size().x, plain.Size().x, 1e-3f);

    Text& red = Label("<color=#FF0000>A</color>B");
    red.color = {1, 1, 1, 0.5f};
    UiMesh mesh;
    red.PopulateMesh(mesh);
    // Four vertices per visible character, and none for the tag: A takes vertices 0 to 3 and B
    // takes 4 to 7.
    ASSERT_EQ(mesh.vertices.size(), 8u);
    EXPECT_EQ(mesh.vertices[0].color, glm::vec4(1, 0, 0, 0.5f)); // the tag's colour, the label's fade
    EXPECT_EQ(mesh.vertices[4].color, glm::vec4(1, 1, 1, 0.5f));
    // On a dark label a tagged word keeps its own colour (it is not darkened by the label's).
    red.color = {0.2f, 0.25f, 0.3f, 1};
    // Emptied first so that indices 0 and 4 again refer to A and B of the new pass.
    mesh.Clear();
    red.PopulateMesh(mesh);
    EXPECT_EQ(mesh.vertices[0].color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(mesh.vertices[4].color, red.color);
}

TEST_F(UiText, MalformedTagsShowAsWritten) {
    // Covers a non-numeric and an empty size, a too short and a named colour, closing tags with no
    // opening one, a missing bracket, an unsupported tag and plain comparison signs.
    const char* cases[] = {"<size=abc>Hi", "<size=>Hi", "<color=#12>Hi", "<color=red>Hi", "</b>Hi",
                           "<size=55 Hi",  "<i>Hi</i>", "Hi </size>",    "a < b > c"};
    for (const char* s : cases) {
        Text& rich = Label(s);
        Text& literal = Label(s);
        // With rich text off the brackets are ordinary characters, which gives the width the
        // malformed version must match.
        literal.richText = false;
        EXPECT_NEAR(rich.GetTextBounds().Size().x, literal.GetTextBounds().Size().x, 1e-3f) << s;
        // Guards against both labels dropping the tag, which would satisfy the equality above.
        EXPECT_GT(rich.GetTextBounds().Size().x, Label("Hi").GetTextBounds().Size().x) << s;
    }
}

TEST_F(UiText, WrapsAtTheRectangleWidth) {
    Text& t = Label("Traveling to Next Island...", {300, 400});
    t.horizontalOverflow = Text::Overflow::Wrap;
    const TextBounds b = t.GetTextBounds();
    EXPECT_GT(b.lineCount, 1);
    EXPECT_LE(b.Size().x, 300.0f + 1e-3f);
    t.horizontalOverflow = Text::Overflow::Overflow;
    // The same text without wrapping is one line, so the extra lines came from the 300 width.
    EXPECT_EQ(t.GetTextBounds().lineCount, 1);
}

TEST_F(UiText, BestFitShrinksUntilTheTextFits) {
    Text& t = Label("LEVEL COMPLETED", {200, 60});
    t.resizeTextForBestFit = true;
    t.resizeTextMinSize = 10;
    t.resizeTextMaxSize = 80;
    const float used = t.FontSizeUsed();
    const TextBounds b = t.GetTextBounds();
    // Below the default of 40 shows that it shrank; the minimum of 10 is still respected.
    EXPECT_LT(used, 40.0f);
    EXPECT_GE(used, 10.0f);
    EXPECT_LE(b.Size().x, 200.0f + 0.01f);
    EXPECT_LE(b.Size().y, 60.0f + 0.01f);
    // A short text grows to the largest size that fits the height.
    t.text = "x2";
    EXPECT_GT(t.FontSizeUsed(), used);
}

TEST_F(UiText, LayoutFollowsTheRectangle) {
    Text& t = Label("Owned", {400, 100}, Text::Anchor::MiddleLeft);
    EXPECT_NEAR(t.TextMinX(), -200.0f, 1e-3f);
    t.GetRectTransform()->sizeDelta = {300, 100};
    // Half of the new 300 width, so the left edge moves in by 50.
    EXPECT_NEAR(t.TextMinX(), -150.0f, 1e-3f);
}

} // namespace
