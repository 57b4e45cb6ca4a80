#!/usr/bin/env python3
"""Builds the game's display font, assets/Fonts/Mplus1-Black.ttf, from M+ 1 Black of Debian's
fonts-mplus package (SIL Open Font License 1.1; the licence is assets/Fonts/OFL.txt).

Two changes to the original: only the characters the game can show are kept (printable ASCII,
Latin-1 and a few typographic marks), so the file is small enough for the browser build; and
the cubic outlines of the OpenType file become quadratic TrueType outlines, the kind the game's
distance-field renderer draws exactly.

    /usr/bin/python3 tools/fonts/make_font.py   (needs fonts-mplus and python3-fonttools)

The output is the same on every run.
"""
import os
import sys

from fontTools import subset
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable

SOURCE = "/usr/share/fonts/opentype/mplus/Mplus1-Black.otf"
OUT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "Fonts", "Mplus1-Black.ttf")
# Printable ASCII, Latin-1, and the quotes, dashes, ellipsis and bullet of typeset text.
UNICODES = list(range(0x20, 0x7F)) + list(range(0xA0, 0x100)) + [0x2013, 0x2014, 0x2018, 0x2019,
                                                                  0x201C, 0x201D, 0x2022, 0x2026]
MAX_ERROR = 1.0  # font units of the curve conversion (the em is 1000)


def to_truetype(font):
    """Replaces the CFF table by glyf/loca with quadratic outlines of the same shapes."""
    order = font.getGlyphOrder()
    glyph_set = font.getGlyphSet()
    glyf = newTable("glyf")
    glyf.glyphOrder = order
    glyf.glyphs = {}
    for name in order:
        pen = TTGlyphPen(glyph_set)
        glyph_set[name].draw(Cu2QuPen(pen, MAX_ERROR, reverse_direction=True))
        glyf.glyphs[name] = pen.glyph()
    del font["CFF "]
    if "VORG" in font:
        del font["VORG"]
    font["glyf"] = glyf
    font["loca"] = newTable("loca")
    font["maxp"].tableVersion = 0x00010000
    for attr in ("maxZones", "maxTwilightPoints", "maxStorage", "maxFunctionDefs", "maxInstructionDefs",
                 "maxStackElements", "maxSizeOfInstructions", "maxComponentElements"):
        setattr(font["maxp"], attr, 0)
    font["maxp"].maxZones = 1
    font["head"].indexToLocFormat = 0
    font["head"].glyphDataFormat = 0
    font["post"].formatType = 2.0
    font["post"].extraNames = []
    font["post"].mapping = {}
    font["post"].glyphOrder = order
    font.sfntVersion = "\x00\x01\x00\x00"


def main():
    if not os.path.exists(SOURCE):
        sys.exit(f"{SOURCE} is missing: install fonts-mplus")
    font = TTFont(SOURCE, recalcTimestamp=False)
    options = subset.Options()
    options.layout_features = ["kern"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.recalc_timestamp = False
    sub = subset.Subsetter(options)
    sub.populate(unicodes=UNICODES)
    sub.subset(font)
    to_truetype(font)
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    font.save(OUT, reorderTables=True)
    print(f"wrote assets/Fonts/Mplus1-Black.ttf: {os.path.getsize(OUT)} bytes, {len(font.getGlyphOrder())} glyphs")


if __name__ == "__main__":
    main()
