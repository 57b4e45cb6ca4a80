#pragma once
// A TrueType font (M+ 1 Black, the game's heavy rounded display face, by default) with its glyph atlas: signed distance
// fields rendered by stb_truetype on first use of a character, so one atlas draws crisp text at every size. Metrics are
// in em units (1 = the font size); the atlas is a one-channel texture that grows as new characters appear (its version
// changes, the renderer re-uploads).
#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Texture;

struct Glyph {
    glm::vec2 planeMin{0.0f}, planeMax{0.0f}; // quad corners relative to the pen, em units, y up
    glm::vec4 uvRect{0.0f};                   // u0, v0, u1, v1 in the atlas
    float advance = 0;                        // em units
    bool visible = false;                     // spaces have no quad
};

class Font {
public:
    // Reads a .ttf file; throws FileNotFoundError or InvalidDataError.
    static std::shared_ptr<Font> Load(const std::filesystem::path& file);
    // The game's font, "Fonts/Mplus1-Black.ttf" of the resource folder (loaded once).
    static std::shared_ptr<Font> Default();
    ~Font();

    // The glyph of a code point, rendered into the atlas on first use; a character the font
    // lacks shows as its replacement box.
    const Glyph& GetGlyph(uint32_t codepoint);
    float Kerning(uint32_t left, uint32_t right) const; // em units
    float Ascent() const { return ascent; }             // em units above the baseline
    float Descent() const { return descent; }           // em units below (negative)
    float LineHeight() const { return lineHeight; }
    // The SDF's spread in em units (how far the field reaches beyond an outline).
    float DistanceRange() const;

    const std::shared_ptr<Texture>& Atlas() const { return atlas; }

    static constexpr int ATLAS_SIZE = 1024;
    static constexpr float GLYPH_PIXELS = 48.0f; // em size a glyph is rendered at in the atlas
    static constexpr int GLYPH_PADDING = 6;      // texels of field around every glyph

private:
    Font() = default;
    bool Rasterize(uint32_t codepoint, Glyph& out);

    struct Impl;
    std::unique_ptr<Impl> impl;
    std::shared_ptr<Texture> atlas;
    std::map<uint32_t, Glyph> glyphs;
    float ascent = 0.8f, descent = -0.2f, lineHeight = 1.2f;
    int shelfX = 1, shelfY = 1, shelfHeight = 0; // atlas packing
};
