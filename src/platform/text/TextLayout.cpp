/*
 * Turns a string into positioned glyph quads in three passes: characters are decoded, styled and
 * given pen positions, then lines are stacked and anchored, then quads are written. Build and
 * Measure share one Layout routine, and Measure passes null to skip the last pass. The glyphs and
 * lines sit in thread-local buffers that each call clears and refills, so one layout must not
 * start inside another on the same thread. StripTags uses the same tag parser as the layout.
 */
#include "platform/text/TextLayout.h"

#include "platform/core/HtmlColor.h"
#include "platform/text/Font.h"
#include <algorithm>
#include <cstdlib>

namespace {
// A heavier stroke also takes a little more room.
constexpr float BOLD_EXTRA_ADVANCE = 0.04f; // em
constexpr int MAX_NESTING = 16;

struct Style {
    float size;
    glm::vec4 color;
    int bold;
};

struct Placed {
    uint32_t codepoint;
    Style style;
    float x; // pen position on its line
    float advance;
};

struct Line {
    size_t first, last; // [first, last) in the placed glyphs
    float width;
    float ascent, descent, height;
};

// Returns the code point at s[i] and moves i past the bytes used; i must be in range. A stray or
// broken sequence gives U+FFFD, and the byte that broke it is left for the next call. At least one
// byte is consumed each time, so the callers' loops end.
uint32_t DecodeUtf8(std::string_view s, size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // The mask keeps the lead byte's payload bits: for 0xE2, extra is 2, the mask is 0x0F and cp
    // starts at 2.
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

// The text is copied because strtof needs a terminator, which a string_view does not promise. The
// output is written only on success, so a refused tag leaves the style alone.
bool ParseSize(std::string_view v, float& out) {
    if (v.empty() || v.size() > 12) return false;
    char buffer[16];
    std::copy(v.begin(), v.end(), buffer);
    buffer[v.size()] = '\0';
    char* end = nullptr;
    const float f = std::strtof(buffer, &end);
    // The whole value must be a number, so "12px" fails. The negated comparison also refuses NaN,
    // and the upper limit refuses infinity.
    if (*end != '\0' || !(f > 0) || f > 1e6f) return false;
    out = f;
    return true;
}

// The style stack of the rich-text tags; a tag it does not understand is left as text.
struct StyleStack {
    // Level 0 is the base style, which the user of the stack must fill before the first tag. Its
    // kind is never read, because a closing tag at depth 0 is refused first.
    Style styles[MAX_NESTING + 1];
    char kinds[MAX_NESTING + 1]; // 's', 'c' or 'b' of the tag that pushed each level
    int depth = 0;
    const Style& Top() const { return styles[depth]; }

    // Applies the tag at text[i] (text[i] == '<') and returns its length, or 0 when it is none.
    size_t TryTag(std::string_view text, size_t i) {
        const size_t close = text.find('>', i);
        if (close == std::string_view::npos) return 0;
        const std::string_view tag = text.substr(i + 1, close - i - 1);
        const size_t length = close - i + 1;
        if (!tag.empty() && tag[0] == '/') {
            const std::string_view name = tag.substr(1);
            const char kind = name == "size" ? 's' : name == "color" ? 'c' : name == "b" ? 'b' : 0;
            // Tags close in reverse order: in "<b><size=2>x</b>" the top kind is 's', so "</b>"
            // stays text.
            if (!kind || depth == 0 || kinds[depth] != kind) return 0;
            --depth;
            return length;
        }
        if (depth == MAX_NESTING) return 0;
        Style next = Top();
        char kind;
        if (tag == "b") {
            next.bold = 1;
            kind = 'b';
        } else if (tag.substr(0, 5) == "size=" && ParseSize(tag.substr(5), next.size)) {
            kind = 's';
        } else if (tag.substr(0, 6) == "color=") {
            glm::vec4 c;
            if (!HtmlColor::TryParse(tag.substr(6), c, HtmlColor::Forms::LongOnly)) return 0;
            next.color = c;
            kind = 'c';
        } else {
            return 0;
        }
        // Each level stores a complete style, so closing a tag only has to step depth back.
        styles[++depth] = next;
        kinds[depth] = kind;
        return length;
    }
};

thread_local std::vector<Placed> placed;
thread_local std::vector<Line> lines;

TextBounds Layout(Font& font, std::string_view text, const TextSettings& settings, std::vector<GlyphQuad>* quads) {
    placed.clear();
    lines.clear();
    StyleStack stack;
    stack.styles[0] = Style{settings.fontSize, settings.color, 0};

    // 1. Characters with their styles and pen positions, lines broken at '\n' and at spaces
    //    when the maximum width would be passed.
    Line line{0, 0, 0, 0, 0, 0};
    float pen = 0;
    // Index in placed of the latest space on the current line; SIZE_MAX means there is nowhere to
    // break.
    size_t lastSpace = SIZE_MAX;
    uint32_t previous = 0;
    // Closes the current line before glyph index last, measures it and opens the next one there.
    // The largest style on the line sets its height; an empty line takes the current style's size,
    // so blank lines still use up room.
    auto endLine = [&](size_t last) {
        line.last = last;
        line.width = 0;
        line.ascent = line.descent = 0;
        float biggest = 0;
        for (size_t k = line.first; k < line.last; ++k) {
            const Placed& p = placed[k];
            // Spaces do not widen a line themselves, so one left at the end by a wrap does not
            // push centred or right-aligned text aside. Inner spaces count through the pen
            // position of the glyph after them.
            if (p.codepoint != ' ') line.width = std::max(line.width, p.x + p.advance);
            biggest = std::max(biggest, p.style.size);
        }
        if (biggest == 0) biggest = stack.Top().size;
        line.ascent = font.Ascent() * biggest;
        line.descent = font.Descent() * biggest;
        line.height = font.LineHeight() * biggest * settings.lineSpacing;
        lines.push_back(line);
        line = Line{last, last, 0, 0, 0, 0};
    };
    for (size_t i = 0; i < text.size();) {
        if (settings.richText && text[i] == '<')
            if (const size_t n = stack.TryTag(text, i)) {
                i += n;
                continue;
            }
        const uint32_t cp = DecodeUtf8(text, i);
        if (cp == '\n') {
            endLine(placed.size());
            pen = 0;
            lastSpace = SIZE_MAX;
            // Zero means no kerning partner, so the first glyph of a line is not kerned against
            // the line above.
            previous = 0;
            continue;
        }
        if (cp == '\r') continue;
        const Style& style = stack.Top();
        const Glyph& g = font.GetGlyph(cp);
        if (previous) pen += font.Kerning(previous, cp) * style.size;
        const float advance = (g.advance + (style.bold ? BOLD_EXTRA_ADVANCE : 0.0f)) * style.size;
        placed.push_back(Placed{cp, style, pen, advance});
        pen += advance;
        previous = cp;
        if (cp == ' ') lastSpace = placed.size() - 1;
        // A word with no space before it on its line is never split and may run past the limit. A
        // space does not trigger a break either.
        if (settings.maxWidth > 0 && cp != ' ' && pen > settings.maxWidth && lastSpace != SIZE_MAX &&
            lastSpace >= line.first) {
            // Move the word after the last space onto a new line.
            endLine(lastSpace + 1);
            // With maxWidth 5, advances of 1 and no kerning, "aaa bbb" breaks at the second b,
            // when pen reaches 6. The shift is 4, the two b's move to 0 and 1, and pen becomes 2.
            const float shift = placed[lastSpace + 1].x;
            for (size_t k = lastSpace + 1; k < placed.size(); ++k)
                placed[k].x -= shift;
            pen -= shift;
            lastSpace = SIZE_MAX;
        }
    }
    // Runs for empty text too, so lines has at least one entry and lines.front() below is valid.
    endLine(placed.size());

    // 2. Lines stacked downward from the first baseline at 0, then the block moved to its anchor.
    float baseline = 0, top = lines.front().ascent, bottom = 0;
    float maxWidth = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        if (l > 0) baseline -= lines[l].height;
        bottom = baseline + lines[l].descent;
        maxWidth = std::max(maxWidth, lines[l].width);
    }
    float shiftY = 0;
    switch (settings.anchor) {
    case TextAnchor::Top: shiftY = -top; break;
    // With ascent 0.8, descent -0.2 and height 1.2, two lines span 0.8 down to -1.4; the shift of
    // 0.3 gives 1.1 to -1.1.
    case TextAnchor::Middle: shiftY = -(top + bottom) * 0.5f; break;
    case TextAnchor::Bottom: shiftY = -bottom; break;
    case TextAnchor::Baseline: shiftY = 0; break;
    }
    // Gives the left edge that puts the alignment point at x = 0. The box uses the widest line,
    // while in pass 3 each line uses its own width.
    auto alignX = [&](float width) {
        return settings.alignment == TextAlignment::Left     ? 0.0f
               : settings.alignment == TextAlignment::Center ? -width * 0.5f
                                                             : -width;
    };
    TextBounds bounds;
    bounds.lineCount = static_cast<int>(lines.size());
    bounds.min = {alignX(maxWidth), bottom + shiftY};
    bounds.max = {bounds.min.x + maxWidth, top + shiftY};

    // 3. A quad for every visible glyph.
    if (quads) {
        quads->clear();
        // Must step down by the same heights as pass 2, or the quads would leave the bounds
        // computed there.
        float y = shiftY;
        for (size_t l = 0; l < lines.size(); ++l) {
            if (l > 0) y -= lines[l].height;
            const float x0 = alignX(lines[l].width);
            for (size_t k = lines[l].first; k < lines[l].last; ++k) {
                const Placed& p = placed[k];
                const Glyph& g = font.GetGlyph(p.codepoint);
                if (!g.visible) continue;
                GlyphQuad q;
                const glm::vec2 origin(x0 + p.x, y);
                q.min = origin + g.planeMin * p.style.size;
                q.max = origin + g.planeMax * p.style.size;
                q.uvRect = g.uvRect;
                q.color = p.style.color;
                q.weight = static_cast<float>(p.style.bold);
                q.fontSize = p.style.size;
                quads->push_back(q);
            }
        }
    }
    return bounds;
}
} // namespace

namespace {
uint64_t layouts = 0;
}

TextBounds TextLayout::Build(Font& font, std::string_view text, const TextSettings& settings,
                             std::vector<GlyphQuad>& quads) {
    ++layouts;
    return Layout(font, text, settings, &quads);
}

TextBounds TextLayout::Measure(Font& font, std::string_view text, const TextSettings& settings) {
    ++layouts;
    // Only pass 3 is skipped: glyph lookup and line breaking run as in Build, so both give the
    // same bounds.
    return Layout(font, text, settings, nullptr);
}

uint64_t TextLayout::LayoutCount() {
    return layouts;
}

std::string TextLayout::StripTags(std::string_view text) {
    std::string out;
    StyleStack stack;
    stack.styles[0] = Style{1, glm::vec4(1.0f), 0};
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '<')
            if (const size_t n = stack.TryTag(text, i)) {
                i += n;
                continue;
            }
        // Copying byte by byte keeps UTF-8 intact, because '<' cannot occur inside a multi-byte
        // sequence.
        out += text[i++];
    }
    return out;
}
