#pragma once
// The game's one text engine: lays a (rich) text out as glyph quads and measures it. World
// labels (TextMesh) and the canvas both build on it. Rich-text tags: <size=N> (N in the same
// units as fontSize), <color=#RRGGBB> or <color=#RRGGBBAA>, <b> (a heavier stroke), each closed
// by its </…>; unknown or broken tags show as plain text. Lines break at '\n' and, with a
// maximum width, between words.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

class Font;

enum class TextAlignment { Left, Center, Right };
enum class TextAnchor { Top, Middle, Bottom, Baseline }; // which line of the block sits at y = 0

struct TextSettings {
    float fontSize = 1.0f; // em size in output units (world units, or pixels on the canvas)
    glm::vec4 color{1.0f};
    TextAlignment alignment = TextAlignment::Center;
    TextAnchor anchor = TextAnchor::Middle;
    float lineSpacing = 1.0f; // times the font's line height
    float maxWidth = 0;       // 0: no wrapping
    bool richText = true;
};

struct GlyphQuad {
    glm::vec2 min{0.0f}, max{0.0f}; // corners in output units, y up
    glm::vec4 uvRect{0.0f};
    glm::vec4 color{1.0f};
    float weight = 0;   // 0 normal, 1 bold (the shader thickens the stroke)
    float fontSize = 1; // em size of this quad (the shader's edge softness depends on it)
};

struct TextBounds {
    glm::vec2 min{0.0f}, max{0.0f}; // the laid-out lines' box (advance widths, line heights)
    int lineCount = 0;
    glm::vec2 Size() const { return max - min; }
};

class TextLayout {
public:
    // Lays `text` (UTF-8) out with x = 0 at the alignment point and y = 0 at the anchor;
    // `quads` is cleared first (its capacity is kept, so laying out again allocates nothing).
    static TextBounds Build(Font& font, std::string_view text, const TextSettings& settings,
                            std::vector<GlyphQuad>& quads);
    static TextBounds Measure(Font& font, std::string_view text, const TextSettings& settings);
    // Texts laid out or measured since the start. A text laid out anew may meet a glyph its font
    // has not drawn yet, or be longer than any before it, and allocate; an unchanged one is not.
    static uint64_t LayoutCount();
    // The text with its rich-text tags taken out.
    static std::string StripTags(std::string_view text);
};
