#pragma once
// A text label in the world (the floating "+ 120$"), laid out by TextLayout with the game's
// font and drawn with the "Text" shader. The text lies in the object's local x-y plane, read
// from the front (looking along +z at it, like a sprite). Setting the same text again does no
// work; colour and alpha changes need no new layout.
#include "platform/render/Renderer.h"
#include "platform/text/TextLayout.h"
#include <memory>
#include <string>

class Font;

class TextMesh : public Renderer {
public:
    std::string text;
    float fontSize = 1.0f;      // em size in text units (rich-text <size=N> uses the same units)
    float characterSize = 1.0f; // world units per text unit (before the transform's scale)
    glm::vec4 color{1.0f};      // multiplies the rich-text colours; alpha fades the whole label
    TextAlignment alignment = TextAlignment::Center;
    TextAnchor anchor = TextAnchor::Middle;
    float lineSpacing = 1.0f;
    float maxWidth = 0;
    bool richText = true;
    std::shared_ptr<Font> font; // designer: a font path ("Fonts/Mplus1-Black"); the default when empty

    void SetText(const std::string& value) { text = value; }
    // The laid-out text's box in local units (up to date with the fields).
    TextBounds GetTextBounds();
    const Mesh& GetMesh(); // the glyph quads as a mesh, rebuilt when a field changed

    Bounds GetWorldBounds() const override;
    void CollectDraws(DrawList& list) override;
    void VisitFields(FieldVisitor& v) override;

protected:
    const Material& DefaultMaterial() const override;

private:
    void Rebuild();
    bool Changed() const;

    Mesh mesh;
    std::vector<GlyphQuad> quads;
    TextBounds bounds;
    // What the mesh was built from.
    std::string builtText;
    TextSettings builtSettings;
    float builtCharacterSize = 0;
    const Font* builtFont = nullptr; // compared for change only
    bool built = false;
};
