/*
 * Lays the text out into glyph quads and keeps them until something the layout depends on changes.
 * The methods that read bounds or the used size, and PopulateMesh, first compare the current
 * inputs with the stored copies in Changed and call Rebuild when they differ. Rebuild picks the
 * font size, builds the quads and shifts them into the rectangle; PopulateMesh turns them into
 * triangles. Colour goes in at that last step, so fading a label needs no new layout.
 */
#include "platform/ui/Text.h"

#include "platform/core/GameError.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/GameObject.h"
#include "platform/text/Font.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEnumField.h"
#include "platform/ui/UiMesh.h"
#include <algorithm>
#include <cmath>

namespace {
// In the order of Anchor, because EnumField converts by index.
constexpr const char* ANCHORS[] = {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                                   "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
constexpr const char* OVERFLOWS[] = {"Wrap", "Overflow"};
// The layout's colour for text outside <color> tags: no tag yields it, so drawing can tell the
// two apart and give untagged text the label's colour.
constexpr glm::vec4 UNTAGGED(-1.0f);
// Best fit tries whole sizes; a hair of slack keeps rounding from refusing an exact fit.
constexpr float FIT_SLACK = 0.01f;
} // namespace

Font& Text::GetFont() {
    if (!font) font = Font::Default();
    return *font;
}

TextSettings Text::SettingsAt(float size, float maxWidth) const {
    TextSettings s;
    s.fontSize = size;
    s.color = UNTAGGED; // the label's colour goes in at drawing, so colour tweens need no layout
    const int a = static_cast<int>(alignment);
    // The anchors run row by row, three to a row, so the remainder is the column and the quotient
    // the row: MiddleRight is 5, which gives column 2 (right) and row 1 (middle).
    s.alignment = a % 3 == 0 ? TextAlignment::Left : a % 3 == 1 ? TextAlignment::Center : TextAlignment::Right;
    s.anchor = a / 3 == 0 ? TextAnchor::Top : a / 3 == 1 ? TextAnchor::Middle : TextAnchor::Bottom;
    s.lineSpacing = lineSpacing;
    s.maxWidth = maxWidth;
    s.richText = richText;
    return s;
}

Rect Text::CurrentRect() const {
    const RectTransform* rect = GetRectTransform();
    return rect ? rect->GetRect() : Rect{};
}

bool Text::Changed(const Rect& r) const {
    // A new field that affects the layout must be compared here and copied at the end of Rebuild,
    // or the label keeps its old quads when the field changes.
    return !built || builtText != text || builtFontSize != fontSize || builtLineSpacing != lineSpacing ||
           builtAlignment != alignment || builtOverflow != horizontalOverflow || builtRich != richText ||
           builtBestFit != resizeTextForBestFit || builtMin != resizeTextMinSize || builtMax != resizeTextMaxSize ||
           builtRect != r || builtFont != font.get();
}

void Text::Rebuild(const Rect& r) {
    // Fills in the default font before builtFont is stored below, so the next check does not take
    // it for a change.
    Font& f = GetFont();
    // A width of 0 means no wrapping, as in PreferredWidth.
    const float wrapWidth = horizontalOverflow == Overflow::Wrap && r.width > 0 ? r.width : 0.0f;

    usedSize = fontSize;
    if (resizeTextForBestFit && r.width > 0 && r.height > 0) {
        // The largest whole size from the range whose layout fits the rectangle.
        auto fits = [&](float size) {
            const TextBounds b = TextLayout::Measure(f, text, SettingsAt(size, wrapWidth));
            return b.Size().x <= r.width + FIT_SLACK && b.Size().y <= r.height + FIT_SLACK;
        };
        // The limits are rounded inward to whole sizes: 10.5 to 40.5 tries 11 to 40.
        int lo = static_cast<int>(std::ceil(std::max(resizeTextMinSize, 1.0f)));
        int hi = static_cast<int>(std::floor(std::max(resizeTextMaxSize, resizeTextMinSize)));
        // Stays at the smallest size when none fits, and the text then exceeds the rectangle.
        int best = lo;
        // A binary search, which counts on smaller sizes fitting wherever a larger one does. From
        // 10 to 40 it tries 25 first, then 33 if that fits, and needs at most five measurements.
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            if (fits(static_cast<float>(mid))) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        usedSize = static_cast<float>(best);
    }

    bounds = TextLayout::Build(f, text, SettingsAt(usedSize, wrapWidth), quads);
    // From the alignment point to the label's own space.
    const int a = static_cast<int>(alignment);
    // The same columns and rows as in SettingsAt. The y axis points up, so the upper row hangs
    // from YMax: a rectangle from (-100, -30) to (100, 30) puts UpperLeft at (-100, 30).
    const float x = a % 3 == 0 ? r.XMin() : a % 3 == 1 ? r.Center().x : r.XMax();
    const float y = a / 3 == 0 ? r.YMax() : a / 3 == 1 ? r.Center().y : r.YMin();
    const glm::vec2 origin(x, y);
    bounds.min += origin;
    bounds.max += origin;
    for (GlyphQuad& q : quads) {
        q.min += origin;
        q.max += origin;
    }

    built = true;
    builtText = text;
    builtFontSize = fontSize;
    builtLineSpacing = lineSpacing;
    builtAlignment = alignment;
    builtOverflow = horizontalOverflow;
    builtRich = richText;
    builtBestFit = resizeTextForBestFit;
    builtMin = resizeTextMinSize;
    builtMax = resizeTextMaxSize;
    // PopulateMesh can be given another rectangle than CurrentRect returns, so the one really used
    // is kept.
    builtRect = r;
    builtFont = font.get();
}

void Text::ForceMeshUpdate() {
    const Rect r = CurrentRect();
    if (Changed(r)) Rebuild(r);
}

TextBounds Text::GetTextBounds() {
    ForceMeshUpdate();
    return bounds;
}

glm::vec2 Text::FirstCharacterTopLeft() {
    ForceMeshUpdate();
    if (quads.empty()) return {bounds.min.x, bounds.max.y};
    // Glyph quads carry the distance field's margin around the outline: take it off.
    const GlyphQuad& q = quads.front();
    // Scaled by the quad's own size rather than usedSize, because a size tag can change the first
    // glyph.
    const float margin = GetFont().DistanceRange() * q.fontSize;
    return {q.min.x + margin, q.max.y - margin};
}

float Text::FontSizeUsed() {
    ForceMeshUpdate();
    return usedSize;
}

float Text::PreferredWidth() {
    // Measured apart from the stored layout, which stays as it is; best fit plays no part.
    return TextLayout::Measure(GetFont(), text, SettingsAt(fontSize, 0)).Size().x;
}

const Texture* Text::MainTexture() const {
    // Null until a layout or a measurement has filled in the default font, which this const method
    // cannot do.
    return font ? font->Atlas().get() : nullptr;
}

void Text::PopulateMesh(UiMesh& out, const Rect& rect) {
    if (Changed(rect)) Rebuild(rect);
    for (const GlyphQuad& q : quads) {
        // A <color> tag sets the colour of its run; the label's alpha still fades everything.
        const glm::vec4 c = q.color == UNTAGGED ? color : glm::vec4(glm::vec3(q.color), q.color.a * color.a);
        // The corners go in as bottom left, top left, top right, bottom right, and the triangles
        // below count on their indices following `i`.
        const uint32_t i = out.AddVertex({q.min, {q.uvRect.x, q.uvRect.y}, c, {q.weight, q.fontSize}});
        out.AddVertex({{q.min.x, q.max.y}, {q.uvRect.x, q.uvRect.w}, c, {q.weight, q.fontSize}});
        out.AddVertex({q.max, {q.uvRect.z, q.uvRect.w}, c, {q.weight, q.fontSize}});
        out.AddVertex({{q.max.x, q.min.y}, {q.uvRect.z, q.uvRect.y}, c, {q.weight, q.fontSize}});
        out.AddTriangle(i, i + 1, i + 2);
        out.AddTriangle(i, i + 2, i + 3);
    }
}

void Text::VisitFields(FieldVisitor& v) {
    Graphic::VisitFields(v);
    v("text", text);
    v("fontSize", fontSize);
    EnumField(v, "alignment", alignment, ANCHORS);
    EnumField(v, "horizontalOverflow", horizontalOverflow, OVERFLOWS);
    v("lineSpacing", lineSpacing);
    v("richText", richText);
    v("resizeTextForBestFit", resizeTextForBestFit);
    v("resizeTextMinSize", resizeTextMinSize);
    v("resizeTextMaxSize", resizeTextMaxSize);
    v("font", font);
}

void Text::Validate() const {
    if (fontSize <= 0) throw InvalidDataError("fontSize must be positive");
    // The limits are checked just when best fit uses them.
    if (resizeTextForBestFit && (resizeTextMinSize <= 0 || resizeTextMaxSize < resizeTextMinSize))
        throw InvalidDataError("best fit needs 0 < resizeTextMinSize <= resizeTextMaxSize");
}
