#pragma once
// A label on the canvas, laid out and drawn by the game's one text engine (TextLayout, with the
// game's font): plain or rich text (<size=55>, <color=#RRGGBB>, <b>; a tag the engine does not
// understand shows as written), aligned in its rectangle on nine points, wrapped at the
// rectangle's width or left to overflow, and optionally sized down to fit ("best fit").
// `color` is the colour of untagged text; a <color> tag overrides it for its run, and the
// label's alpha fades all of it.
//
// Labels do not take the pointer unless `raycastTarget` is set: a caption never hides its
// button or what lies below it.
#include "platform/text/TextLayout.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Rect.h"
#include <memory>
#include <string>
#include <vector>

class Font;

class Text : public Graphic {
public:
    enum class Anchor {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };
    enum class Overflow { Wrap, Overflow };

    Text() { raycastTarget = false; }

    // Designer data.
    std::string text;
    float fontSize = 40; // canvas units of the em
    Anchor alignment = Anchor::MiddleCenter;
    Overflow horizontalOverflow = Overflow::Wrap;
    float lineSpacing = 1.0f;
    bool richText = true;
    bool resizeTextForBestFit = false; // shrink (down to the minimum) until the text fits the rectangle
    float resizeTextMinSize = 10;
    float resizeTextMaxSize = 40;
    std::shared_ptr<Font> font; // a font path; the game's font when empty

    const std::string& GetText() const { return text; }
    void SetText(const std::string& value) { text = value; }

    // Lays the label out now with its current text and rectangle (reading the bounds does too).
    void ForceMeshUpdate();
    // The laid-out lines' box in the label's own space (pivot at (0, 0)).
    TextBounds GetTextBounds();
    // The left edge of the laid-out text.
    float TextMinX() { return GetTextBounds().min.x; }
    // The top-left corner of the first character of the first line (the box's top-left for an
    // empty text), in the label's own space.
    glm::vec2 FirstCharacterTopLeft();
    // The font size the layout used (smaller than fontSize when best fit shrank it).
    float FontSizeUsed();
    // The width the text takes on one line, unwrapped, at fontSize.
    float PreferredWidth();

    using Graphic::PopulateMesh;
    void PopulateMesh(UiMesh& out, const Rect& rect) override;
    const Texture* MainTexture() const override;
    bool IsText() const override { return true; }

    void VisitFields(FieldVisitor& v) override;
    void Validate() const override;

private:
    Font& GetFont();
    Rect CurrentRect() const;
    bool Changed(const Rect& rect) const;
    void Rebuild(const Rect& rect);
    TextSettings SettingsAt(float size, float maxWidth) const;

    std::vector<GlyphQuad> quads; // in the label's own space once laid out
    TextBounds bounds;
    float usedSize = 0;
    // What the layout was built from.
    bool built = false;
    std::string builtText;
    float builtFontSize = 0, builtLineSpacing = 0, builtMin = 0, builtMax = 0;
    Anchor builtAlignment = Anchor::MiddleCenter;
    Overflow builtOverflow = Overflow::Wrap;
    bool builtRich = true, builtBestFit = false;
    Rect builtRect;
    const Font* builtFont = nullptr;
};
