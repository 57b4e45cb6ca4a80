/*
 * Turns characters into quads and distance-field bitmaps, rendering each glyph once and serving
 * later requests from a map. Loading parses the font bytes, derives the scales and metrics and
 * creates an atlas with no glyphs in it. A first lookup then rasterizes the glyph, packs it at the
 * current shelf position and marks the texture changed. Atlas space is never reclaimed, so once a
 * glyph no longer fits, new characters fall back to the replacement glyph.
 */
#include "platform/text/Font.h"

#include "platform/core/GameError.h"
#include "platform/render/Texture.h"
#include "platform/resources/Resources.h"
#include <algorithm>
#include <fstream>
#include <stb/stb_truetype.h>

namespace {
constexpr uint8_t ON_EDGE = 128;
constexpr const char* DEFAULT_FONT = "Fonts/Mplus1-Black";
constexpr uint32_t REPLACEMENT = 0xFFFD;
} // namespace

struct Font::Impl {
    // Must stay alive and unmoved while info is used, because stb_truetype keeps a pointer into
    // these bytes instead of copying them.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float emScale = 0;    // font units → em
    float pixelScale = 0; // font units → atlas pixels
};

Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw FileNotFoundError(file.string() + ": the font cannot be read");
    std::shared_ptr<Font> font(new Font());
    font->impl = std::make_unique<Impl>();
    Impl& impl = *font->impl;
    impl.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const int offset = stbtt_GetFontOffsetForIndex(impl.data.data(), 0);
    if (impl.data.empty() || offset < 0 || !stbtt_InitFont(&impl.info, impl.data.data(), offset))
        throw InvalidDataError(file.string() + ": not a TrueType font");
    impl.emScale = stbtt_ScaleForMappingEmToPixels(&impl.info, 1.0f);
    impl.pixelScale = stbtt_ScaleForMappingEmToPixels(&impl.info, GLYPH_PIXELS);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl.info, &ascent, &descent, &gap);
    font->ascent = ascent * impl.emScale;
    font->descent = descent * impl.emScale;
    // Descent is negative below the baseline, so subtracting it adds to the height.
    font->lineHeight = (ascent - descent + gap) * impl.emScale;

    font->atlas = std::make_shared<Texture>(ATLAS_SIZE, ATLAS_SIZE, 1);
    font->atlas->name = file.stem().string() + " Atlas";
    font->atlas->mipmaps = false;
    return font;
}

std::shared_ptr<Font> Font::Default() {
    return Resources::Instance().Load<Font>(DEFAULT_FONT);
}

float Font::DistanceRange() const {
    // 6 texels of padding at 48 texels per em give 0.125 em.
    return GLYPH_PADDING / GLYPH_PIXELS;
}

float Font::Kerning(uint32_t left, uint32_t right) const {
    return stbtt_GetCodepointKernAdvance(&impl->info, static_cast<int>(left), static_cast<int>(right)) * impl->emScale;
}

const Glyph& Font::GetGlyph(uint32_t codepoint) {
    if (auto it = glyphs.find(codepoint); it != glyphs.end()) return it->second;
    Glyph g;
    // The copy is cached under the missing code point too, so the failed attempt is not repeated.
    // The recursion ends after one step because the replacement never falls back to itself.
    if (!Rasterize(codepoint, g) && codepoint != REPLACEMENT) return glyphs[codepoint] = GetGlyph(REPLACEMENT);
    return glyphs[codepoint] = g;
}

bool Font::Rasterize(uint32_t codepoint, Glyph& out) {
    Impl& f = *impl;
    const int index = stbtt_FindGlyphIndex(&f.info, static_cast<int>(codepoint));
    // A character the font lacks borrows the replacement glyph (the font's own box at worst).
    if (index == 0 && codepoint != REPLACEMENT) return false;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&f.info, index, &advance, &bearing);
    out.advance = advance * f.emScale;
    if (stbtt_IsGlyphEmpty(&f.info, index)) return true;

    int w = 0, h = 0, xoff = 0, yoff = 0;
    // The field falls from 128 on the outline to 0 at the padding's outer edge: 128 / 6 is about
    // 21.3 per texel.
    const float perPixel = static_cast<float>(ON_EDGE) / GLYPH_PADDING;
    unsigned char* sdf =
        stbtt_GetGlyphSDF(&f.info, f.pixelScale, index, GLYPH_PADDING, ON_EDGE, perPixel, &w, &h, &xoff, &yoff);
    if (!sdf) return true;
    // Shelf packing: left to right, a new shelf when the row is full.
    if (shelfX + w + 1 > ATLAS_SIZE) {
        shelfX = 1;
        shelfY += shelfHeight + 1;
        shelfHeight = 0;
    }
    // The second test catches a glyph too wide even for an empty shelf, which starts at x = 1 and
    // keeps one texel free on the right.
    if (shelfY + h + 1 > ATLAS_SIZE || w + 2 > ATLAS_SIZE) {
        stbtt_FreeSDF(sdf, nullptr);
        return false; // the atlas is full: the replacement glyph stands in
    }
    // Bitmap rows run top-down; the atlas's rows run from the bottom.
    for (int r = 0; r < h; ++r)
        std::copy_n(sdf + r * w, w, &atlas->pixels[static_cast<size_t>(shelfY + h - 1 - r) * ATLAS_SIZE + shelfX]);
    stbtt_FreeSDF(sdf, nullptr);

    const float s = static_cast<float>(ATLAS_SIZE);
    out.uvRect = {shelfX / s, shelfY / s, (shelfX + w) / s, (shelfY + h) / s};
    // The bitmap offsets count y downwards from the baseline, so the signs flip: yoff = -36 and h
    // = 48 give a quad from -0.25 to 0.75 em.
    out.planeMin = {xoff / GLYPH_PIXELS, -(yoff + h) / GLYPH_PIXELS};
    out.planeMax = {(xoff + w) / GLYPH_PIXELS, -yoff / GLYPH_PIXELS};
    out.visible = true;
    shelfX += w + 1;
    shelfHeight = std::max(shelfHeight, h);
    atlas->MarkChanged();
    return true;
}
