#!/usr/bin/env python3
"""Generates the game's 2D sprites (menu, shop and end-screen UI, flags and
the world-space sprites) into assets/.

Run from the repository root:  python3 tools/sprites/generate.py [NAME ...]
With names (e.g. "Canvas/UI/Coin") only those sprites are redrawn; the
9-slice borders file is always rewritten. Output is byte-identical from run
to run: nothing random is left unseeded and the PNGs carry no metadata.
"""

import json
import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import numpy as np  # noqa: E402

from draw import (  # noqa: E402
    Canvas, rgb, fill, soft, soft_shadow, vgrad, rgrad,
    local, circle, ellipse, box, rect, segment, capsule, polyline, polygon, poly, arc,
    star_points, sparkle_points, union, smooth_union, subtract, intersect,
)

ASSETS = "assets"

# Shared palette.
INK = rgb("#2b2d42")          # dark outline used on icons
SHADOW = rgb("#000000", 0.25)  # soft drop shadow under white icons
WHITE = rgb("#ffffff")
GOLD_TOP, GOLD_BOTTOM = rgb("#ffe36b"), rgb("#f5a623")
GOLD_DARK, GOLD_INK = rgb("#d9820f"), rgb("#8f4a06")

SPRITES = {}
BORDERS = {}


def sprite(name, borders=None):
    """Registers a drawing function under its resource path."""
    def wrap(fn):
        SPRITES[name] = fn
        if borders:
            left, bottom, right, top = borders
            BORDERS[name] = {"left": left, "bottom": bottom, "right": right, "top": top}
        return fn
    return wrap


def outlined(c, d, colour, ink=INK, width=4.0):
    c.paint(fill(d - width), ink)
    c.paint(fill(d), colour)


def white_icon(c, d, shadow=True):
    """A white glyph with a soft shadow so it reads on light and dark buttons."""
    if shadow:
        c.paint(soft_shadow(fill(d), 0, 3, 2.0), SHADOW)
    c.paint(fill(d), WHITE)


def gloss(c, d_clip, cx, cy, rx, ry, opacity=0.3):
    """Soft white highlight on the upper part of a shape."""
    g = soft(ellipse(c.x - cx, c.y - cy, rx, ry), 3.0)
    c.paint(g * fill(d_clip), WHITE, opacity)


# ------------------------------------------------------------ level boxes --

LEVEL_BOX = (14, 14, 114, 116)   # the rounded square, lip included
LEVEL_LIP = 9


def level_box(top, bottom, lip, glow=None):
    c = Canvas(128)
    x0, y0, x1, y1 = LEVEL_BOX
    d_all = rect(c, x0, y0, x1, y1, 26)
    d_face = rect(c, x0 + 3, y0 + 3, x1 - 3, y1 - LEVEL_LIP, 23)
    if glow:
        g = np.clip(1.0 - np.maximum(d_all, 0.0) / 13.0, 0.0, 1.0) ** 2
        c.paint(g, glow, 0.9)
    c.paint(soft_shadow(fill(d_all), 0, 3, 2.5), rgb("#000000", 0.22))
    c.paint(fill(d_all), lip)
    c.paint(fill(d_face), vgrad(c, y0, y1 - LEVEL_LIP, top, bottom))
    # Light top rim and a glossy upper half.
    rim = fill(d_face) * (1.0 - fill(rect(c, x0 + 3, y0 + 6, x1 - 3, y1 - LEVEL_LIP + 3, 23)))
    c.paint(rim, WHITE, 0.45)
    band = fill(rect(c, x0 + 9, y0 + 8, x1 - 9, y0 + 46, 18))
    c.paint(band, vgrad(c, y0 + 8, y0 + 46, rgb(1.0, 0.35), rgb(1.0, 0.0)))
    return c


def corner_badge(c, face):
    """A round white-rimmed badge on the box's top-right corner; the level
    number label keeps the middle of the box to itself."""
    cx, cy, r = 106, 22, 17
    d = circle(c.x - cx, c.y - cy, r)
    c.paint(soft_shadow(fill(d), 0, 2, 1.5), rgb("#000000", 0.25))
    c.paint(fill(d - 3), WHITE)
    c.paint(fill(d), face)
    return cx, cy


@sprite("Canvas/levelCompleted")
def level_completed():
    c = level_box(rgb("#86e35a"), rgb("#3fbf34"), rgb("#2a8a27"))
    cx, cy = corner_badge(c, rgb("#35b52c"))
    pts = [(cx - 8, cy + 0.5), (cx - 2.5, cy + 6), (cx + 8, cy - 5.5)]
    c.paint(fill(polyline(c, pts, 3.2)), WHITE)
    return c


@sprite("Canvas/levelCurrent")
def level_current():
    return level_box(rgb("#ffe04a"), rgb("#ff9a1f"), rgb("#d9650e"), glow=rgb("#ffd23a"))


@sprite("Canvas/levelNext")
def level_next():
    c = level_box(rgb("#b3c0d3"), rgb("#8595ae"), rgb("#5e6c85"))
    cx, cy = corner_badge(c, rgb("#6b7a93"))
    shackle = arc(c, cx, cy - 2, -90, 90, 4.6, 1.6)
    legs = union(capsule(c, cx - 4.6, cy - 2, cx - 4.6, cy + 1, 1.6),
                 capsule(c, cx + 4.6, cy - 2, cx + 4.6, cy + 1, 1.6))
    c.paint(fill(union(shackle, legs)), WHITE)
    c.paint(fill(rect(c, cx - 7.5, cy - 0.5, cx + 7.5, cy + 10, 2.5)), WHITE)
    c.paint(fill(circle(c.x - cx, c.y - (cy + 4.5), 1.8)), rgb("#6b7a93"))
    return c


# ------------------------------------------------------------------ flags --

FLAG_W, FLAG_H = 64, 44
FX0, FY0, FX1, FY1 = 1, 1, 63, 43   # the flag's area inside the sprite
FW, FH = FX1 - FX0, FY1 - FY0


def _band(c, x0, y0, x1, y1, colour):
    # Bands are hard-edged but snapped to the supersampled grid.
    m = ((c.x >= x0) & (c.x < x1) & (c.y >= y0) & (c.y < y1)).astype(np.float32)
    c.paint(m, rgb(colour))


def h_stripes(c, *colours):
    n = len(colours)
    for i, col in enumerate(colours):
        _band(c, FX0, FY0 + FH * i / n, FX1, FY0 + FH * (i + 1) / n, col)


def v_stripes(c, *colours):
    n = len(colours)
    for i, col in enumerate(colours):
        _band(c, FX0 + FW * i / n, FY0, FX0 + FW * (i + 1) / n, FY1, col)


def nordic(c, field, cross, centre, width, border=None, border_width=0.0):
    """A Nordic cross; centre is the vertical bar's position as a fraction
    of the flag's length, widths are fractions of its height."""
    _band(c, FX0, FY0, FX1, FY1, field)
    cx, cy = FX0 + FW * centre, FY0 + FH / 2
    if border:
        w = FH * (width + 2 * border_width) / 2
        _band(c, cx - w, FY0, cx + w, FY1, border)
        _band(c, FX0, cy - w, FX1, cy + w, border)
    w = FH * width / 2
    _band(c, cx - w, FY0, cx + w, FY1, cross)
    _band(c, FX0, cy - w, FX1, cy + w, cross)


def flag(draw_fn):
    c = Canvas(FLAG_W, FLAG_H)
    f = Canvas(FLAG_W, FLAG_H)
    draw_fn(f)
    d = rect(c, FX0, FY0, FX1, FY1, 6)
    f.clip(fill(d))
    c.layer(f)
    # Soft gloss and a faint inner edge so light flags read on light tags.
    c.paint(fill(d), vgrad(c, FY0, FY0 + FH * 0.55, rgb(1.0, 0.16), rgb(1.0, 0.0)))
    edge = fill(d) * (1.0 - fill(d + 1.25))
    c.paint(edge, rgb("#000000", 0.22))
    return c


def _greece(c):
    blue, white = "#0d5eaf", "#ffffff"
    for i in range(9):
        _band(c, FX0, FY0 + FH * i / 9, FX1, FY0 + FH * (i + 1) / 9, blue if i % 2 == 0 else white)
    s = FH * 5 / 9
    _band(c, FX0, FY0, FX0 + s, FY0 + s, blue)
    w = FH / 9 / 2
    _band(c, FX0 + s / 2 - w, FY0, FX0 + s / 2 + w, FY0 + s, white)
    _band(c, FX0, FY0 + s / 2 - w, FX0 + s, FY0 + s / 2 + w, white)


def _switzerland(c):
    _band(c, FX0, FY0, FX1, FY1, "#da291c")
    cx, cy = FX0 + FW / 2, FY0 + FH / 2
    arm, half = 13.0, 4.3
    c.paint(fill(union(rect(c, cx - arm, cy - half, cx + arm, cy + half),
                       rect(c, cx - half, cy - arm, cx + half, cy + arm))), WHITE)


def _japan(c):
    _band(c, FX0, FY0, FX1, FY1, "#ffffff")
    c.paint(fill(circle(c.x - (FX0 + FW / 2), c.y - (FY0 + FH / 2), FH * 0.3)), rgb("#bc002d"))


def _czechia(c):
    h_stripes(c, "#ffffff", "#d7141a")
    c.paint(fill(poly(c, [(FX0 - 1, FY0 - 1), (FX0 + FW / 2, FY0 + FH / 2), (FX0 - 1, FY1 + 1)])),
            rgb("#11457e"))


FLAGS = {
    "AT": lambda c: h_stripes(c, "#ed2939", "#ffffff", "#ed2939"),
    "BE": lambda c: v_stripes(c, "#000000", "#fdda24", "#ef3340"),
    "CH": _switzerland,
    "CZ": _czechia,
    "DE": lambda c: h_stripes(c, "#000000", "#dd0000", "#ffce00"),
    "DK": lambda c: nordic(c, "#c8102e", "#ffffff", 14 / 37, 4 / 28),
    "EE": lambda c: h_stripes(c, "#0072ce", "#000000", "#ffffff"),
    "FI": lambda c: nordic(c, "#ffffff", "#002f6c", 6.5 / 18, 3 / 11),
    "FR": lambda c: v_stripes(c, "#0055a4", "#ffffff", "#ef4135"),
    "GR": _greece,
    "HU": lambda c: h_stripes(c, "#cd2a3e", "#ffffff", "#436f4d"),
    "IE": lambda c: v_stripes(c, "#169b62", "#ffffff", "#ff883e"),
    "IS": lambda c: nordic(c, "#02529c", "#dc1e35", 8 / 25, 2 / 18, "#ffffff", 1 / 18),
    "IT": lambda c: v_stripes(c, "#009246", "#ffffff", "#ce2b37"),
    "JP": _japan,
    "LT": lambda c: h_stripes(c, "#fdb913", "#006a44", "#c1272d"),
    "NL": lambda c: h_stripes(c, "#ae1c28", "#ffffff", "#21468b"),
    "NO": lambda c: nordic(c, "#ba0c2f", "#00205b", 8 / 22, 2 / 16, "#ffffff", 1 / 16),
    "PL": lambda c: h_stripes(c, "#ffffff", "#dc143c"),
    "RO": lambda c: v_stripes(c, "#002b7f", "#fcd116", "#ce1126"),
    "SE": lambda c: nordic(c, "#006aa7", "#fecc02", 6 / 16, 2 / 10),
    "UA": lambda c: h_stripes(c, "#0057b7", "#ffd700"),
}

for _code, _fn in FLAGS.items():
    SPRITES["Canvas/Flags/" + _code] = (lambda f: (lambda: flag(f)))(_fn)


# --------------------------------------------------------- 9-slice shapes --

@sprite("Canvas/UI/Panel", (32, 32, 32, 32))
def panel():
    c = Canvas(96)
    c.paint(fill(rect(c, 1, 1, 95, 95, 28)), WHITE)
    return c


@sprite("Canvas/UI/PanelShadow", (52, 52, 52, 52))
def panel_shadow():
    c = Canvas(128)
    d = rect(c, 22, 22, 106, 106, 28)
    c.paint(soft(d, 34.0), rgb("#000000", 0.55))
    return c


@sprite("Canvas/UI/Button", (40, 50, 40, 40))
def button():
    c = Canvas(128)
    d_all = rect(c, 4, 4, 124, 124, 32)
    d_face = rect(c, 4, 4, 124, 114, 32)
    c.paint(fill(d_all), rgb(0.66))
    c.paint(fill(d_face), vgrad(c, 4, 114, rgb(1.0), rgb(1.0), rgb(0.9)))
    return c


@sprite("Canvas/UI/ButtonPill", (48, 50, 48, 44))
def button_pill():
    c = Canvas(160, 96)
    d_all = rect(c, 4, 4, 156, 92, 40)
    d_face = rect(c, 4, 4, 156, 84, 40)
    c.paint(fill(d_all), rgb(0.66))
    c.paint(fill(d_face), vgrad(c, 4, 84, rgb(1.0), rgb(1.0), rgb(0.9)))
    return c


@sprite("Canvas/UI/TabPill", (48, 50, 48, 44))
def tab_pill():
    """The shop's tab: an orange pill with a deeper orange lip. Tinted white it is the chosen
    tab; at half alpha over the white panel it turns pale peach, so the two never look alike."""
    c = Canvas(160, 96)
    d_all = rect(c, 4, 4, 156, 92, 40)
    d_face = rect(c, 4, 4, 156, 84, 40)
    c.paint(fill(d_all), rgb("#d9760b"))
    c.paint(fill(d_face), vgrad(c, 4, 84, rgb("#ffb347"), rgb("#ff9f1c"), rgb("#f58a0b")))
    return c


@sprite("Canvas/UI/Tab", (30, 4, 30, 30))
def tab():
    c = Canvas(128, 96)
    d = rect(c, 2, 2, 126, 140, 26)
    c.paint(fill(d), vgrad(c, 2, 96, rgb(1.0), rgb(1.0), rgb(0.93)))
    return c


@sprite("Canvas/UI/SliderBg", (26, 26, 26, 26))
def slider_bg():
    c = Canvas(128, 64)
    d = rect(c, 2, 2, 126, 62, 22)
    c.paint(fill(d), vgrad(c, 2, 62, rgb("#1c2031"), rgb("#2c3248")))
    inner_top = fill(d) * (1.0 - fill(rect(c, 2, 7, 126, 67, 22)))
    c.paint(inner_top, rgb("#000000", 0.35))
    rim = fill(d) * (1.0 - fill(rect(c, 2, -1, 126, 60, 22)))
    c.paint(rim, rgb("#ffffff", 0.16))
    return c


@sprite("Canvas/UI/BarFill", (22, 22, 22, 22))
def bar_fill():
    c = Canvas(128, 48)
    d = rect(c, 2, 2, 126, 46, 20)
    c.paint(fill(d), vgrad(c, 2, 46, rgb(1.0), rgb(1.0), rgb(0.82)))
    return c


def zone(top, bottom, lip):
    c = Canvas(128, 64)
    d_all = rect(c, 2, 4, 126, 60, 16)
    d_face = rect(c, 4.5, 6.5, 123.5, 54, 13.5)
    c.paint(fill(d_all), lip)
    c.paint(fill(d_face), vgrad(c, 6, 54, top, bottom))
    c.paint(fill(rect(c, 11, 10, 117, 22, 6)), vgrad(c, 10, 22, rgb(1.0, 0.5), rgb(1.0, 0.1)))
    return c


# The multiplier bar bends along the arrow's sweep, so the arrow's tip touches it from one end to
# the other. The sweep is the end screen's Catmull-Rom path through (168, -68), (0, -45) and
# (-168, -68) in the slider's units (its open ends mirrored, as the tween engine does); the tip
# hangs TIP below the arrow's pivot. Each zone sprite covers the slider rectangle
# ZONE_RECT_TOP … ZONE_RECT_TOP - ZONE_RECT_HEIGHT at ZONE_PX pixels a unit, its band
# ZONE_THICKNESS thick under the tip's track. Zones do not overlap much: a zone's alpha drop
# (the one under the arrow) shows the light track below it, not the next zone.
SWEEP = [(168.0, -68.0), (0.0, -45.0), (-168.0, -68.0)]
TIP = 7.5
ZONE_RECT_TOP, ZONE_RECT_HEIGHT = -34.0, 92.0
ZONE_THICKNESS = 58.0
ZONE_PX = 2.0
ZONE_HALF_WIDTHS = {"red": 186.0, "yellow": 120.0, "green": 27.0}
ZONE_OVERLAP = 15.0  # a zone's rounded end (its corner radius) lies over the zone it cuts into


def sweep_top(x):
    """Height of the arrow's tip over the bar at x (slider units, y up)."""
    p = np.asarray(SWEEP, np.float64)
    ends = [2 * p[0] - p[1], *p, 2 * p[-1] - p[-2]]
    xs, ys = [], []
    for s in range(len(p) - 1):
        p0, p1, p2, p3 = ends[s], ends[s + 1], ends[s + 2], ends[s + 3]
        for t in np.linspace(0.0, 1.0, 400):
            q = 0.5 * (2 * p1 + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                       (-p0 + 3 * p1 - 3 * p2 + p3) * t ** 3)
            xs.append(q[0])
            ys.append(q[1])
    order = np.argsort(xs)
    xs, ys = np.asarray(xs)[order], np.asarray(ys)[order]
    slope = (ys[-1] - ys[-6]) / (xs[-1] - xs[-6])
    y = np.interp(x, xs, ys)
    beyond = np.abs(x) > xs[-1]
    y = np.where(beyond, ys[-1] + slope * (np.abs(x) - xs[-1]), y)
    return y + TIP


def bent_canvas(half_width):
    """A canvas whose y runs down from the tip's track: straight shapes drawn in it bend along
    the sweep."""
    w = int(round(2 * half_width * ZONE_PX))
    c = Canvas(w, int(round(ZONE_RECT_HEIGHT * ZONE_PX)))
    x_units = c.x / ZONE_PX - half_width
    c.y = c.y - (ZONE_RECT_TOP - sweep_top(x_units)) * ZONE_PX
    return c, x_units


def curved_zone(half_width, top, bottom, lip, cut=None):
    c, x_units = bent_canvas(half_width)
    k = ZONE_PX * ZONE_THICKNESS / 64.0  # the straight zone's 64 px, scaled
    w = c.w
    d_all = rect(c, 2 * k, 4 * k, w - 2 * k, 60 * k, 16 * k)
    d_face = rect(c, 4.5 * k, 6.5 * k, w - 4.5 * k, 54 * k, 13.5 * k)
    c.paint(fill(d_all), lip)
    c.paint(fill(d_face), vgrad(c, 6 * k, 54 * k, top, bottom))
    c.paint(fill(rect(c, 11 * k, 10 * k, w - 11 * k, 22 * k, 6 * k)), vgrad(c, 10 * k, 22 * k, rgb(1.0, 0.5), rgb(1.0, 0.1)))
    if cut:
        # The middle that the next zone covers, left open.
        c.erase(fill((np.abs(x_units) - cut) * ZONE_PX))
    return c


@sprite("Canvas/UI/ZoneRed")
def zone_red():
    return curved_zone(ZONE_HALF_WIDTHS["red"], rgb("#ff6b5e"), rgb("#e8322a"), rgb("#a91f1a"),
                       cut=ZONE_HALF_WIDTHS["yellow"] - ZONE_OVERLAP)


@sprite("Canvas/UI/ZoneYellow")
def zone_yellow():
    return curved_zone(ZONE_HALF_WIDTHS["yellow"], rgb("#ffe45c"), rgb("#ffb21a"), rgb("#c77a00"),
                       cut=ZONE_HALF_WIDTHS["green"] - ZONE_OVERLAP)


@sprite("Canvas/UI/ZoneGreen")
def zone_green():
    return curved_zone(ZONE_HALF_WIDTHS["green"], rgb("#86e35a"), rgb("#3fbf34"), rgb("#2a8a27"))


@sprite("Canvas/UI/ZoneTrack")
def zone_track():
    """The light band under the zones: the zone under the arrow, drawn see-through, shows it."""
    c, _ = bent_canvas(ZONE_HALF_WIDTHS["red"])
    k = ZONE_PX * ZONE_THICKNESS / 64.0
    c.paint(fill(rect(c, 3 * k, 5 * k, c.w - 3 * k, 59 * k, 15 * k)), WHITE)
    return c


# ------------------------------------------------------------ plain shapes --

@sprite("Canvas/UI/Circle")
def circle_sprite():
    c = Canvas(128)
    c.paint(fill(circle(c.x - 64, c.y - 64, 63)), WHITE)
    return c


@sprite("Canvas/UI/Ring")
def ring_sprite():
    c = Canvas(256)
    outer, thickness = 126.0, 46.0
    r = np.hypot(c.x - 128, c.y - 128)
    c.paint(fill(np.abs(r - (outer - thickness / 2)) - thickness / 2), WHITE)
    return c


@sprite("Canvas/UI/White")
def white_sprite():
    c = Canvas(8)
    c.paint(np.ones((8 * 4, 8 * 4), np.float32), WHITE)
    return c


@sprite("Canvas/UI/SoftDot")
def soft_dot():
    c = Canvas(64)
    t = np.clip(np.hypot(c.x - 32, c.y - 32) / 31.5, 0.0, 1.0)
    c.paint((1.0 - t * t) ** 2.2, WHITE)
    return c


@sprite("Sprites/Alert")
def alert():
    """The "!" that pops over a cop who has spotted the thief: a red badge, dark rim, white mark."""
    c = Canvas(128)
    d_badge = circle(c.x - 64, c.y - 62, 54)
    c.paint(soft_shadow(fill(d_badge), 0, 4, 3.0), SHADOW)
    outlined(c, d_badge, vgrad(c, 8, 116, rgb("#ff5a4a"), rgb("#d8202a")), width=6.0)
    gloss(c, d_badge, 64, 34, 36, 16, 0.35)
    d_bar = polygon(c.x, c.y, [(52, 24), (76, 24), (70, 80), (58, 80)])
    d_dot = circle(c.x - 64, c.y - 97, 9.5)
    mark = union(d_bar - 3.0, d_dot)
    white_icon(c, mark)
    return c


@sprite("Canvas/UI/Confetti")
def confetti():
    c = Canvas(32, 16)
    c.paint(fill(rect(c, 2, 2, 30, 14, 4)), vgrad(c, 2, 14, rgb(1.0), rgb(0.84)))
    return c


# ------------------------------------------------------------------ coins --

def draw_coin(c, cx, cy, R, detail=True):
    """A gold coin seen from the front, with a little thickness below."""
    t = 0.1 * R
    ol = max(2.0, 0.06 * R)
    fy = cy - t / 2
    d_face = circle(c.x - cx, c.y - fy, R - ol)
    d_edge = circle(c.x - cx, c.y - (fy + t), R - ol)
    c.paint(fill(union(d_face, d_edge) - ol), GOLD_INK)
    c.paint(fill(d_edge), rgb("#d27a10"))
    Rf = R - ol
    c.paint(fill(d_face), vgrad(c, fy - Rf, fy + Rf, rgb("#fff08a"), rgb("#ffc933"), rgb("#f29f1c")))
    inner = circle(c.x - cx, c.y - fy, Rf * 0.74)
    c.paint(fill(inner - 0.035 * R), rgb("#e08f12"))
    c.paint(fill(inner), vgrad(c, fy - Rf * 0.74, fy + Rf * 0.74, rgb("#f4a81e"), rgb("#ffd24a"), rgb("#ffe27a")))
    star = polygon(c.x, c.y, star_points(cx, fy + 0.02 * R, 0.44 * Rf, 0.2 * Rf)) - 0.04 * R
    c.paint(fill(polygon(c.x, c.y - 0.05 * R, star_points(cx, fy + 0.02 * R, 0.44 * Rf, 0.2 * Rf)) - 0.04 * R),
            rgb("#c9780c"))
    c.paint(fill(star), vgrad(c, fy - 0.44 * Rf, fy + 0.44 * Rf, rgb("#fffbe0"), rgb("#ffe066")))
    c.paint(fill(arc(c, cx, fy, -125, 32, Rf * 0.87, 0.05 * R)), WHITE, 0.85)
    if detail:
        c.paint(fill(circle(c.x - (cx + Rf * 0.55), c.y - (fy - Rf * 0.6), 0.05 * R)), WHITE, 0.85)


@sprite("Canvas/UI/Coin")
def coin():
    c = Canvas(128)
    draw_coin(c, 64, 64, 60)
    return c


@sprite("Sprites/CoinParticle")
def coin_particle():
    c = Canvas(64)
    draw_coin(c, 32, 32, 29, detail=False)
    return c


# ------------------------------------------------------------------ icons --

@sprite("Canvas/UI/Key")
def key():
    c = Canvas(128)
    k = 1.12
    u, v = local(c, 66, 62, 40)
    u, v = u / k, v / k
    bow = subtract(circle(u + 30, v, 23), circle(u + 30, v, 10))
    shaft = box(u - 19, v, 27, 6.5, 3)
    collar = box(u + 4, v, 4, 10, 3)
    tooth1 = box(u - 34, v - 10, 4.5, 10, 2.5)
    tooth2 = box(u - 43, v - 8, 3.5, 8, 2)
    d = union(bow, shaft, collar, tooth1, tooth2) * k
    c.paint(soft_shadow(fill(d - 4.5), 0, 3, 2.0), rgb("#000000", 0.2))
    outlined(c, d, vgrad(c, 14, 110, GOLD_TOP, rgb("#ffc933"), GOLD_BOTTOM), GOLD_INK, 4.5)
    c.paint(fill(box(u - 17, v + 2.5, 20, 1.4, 1.4) * k), WHITE, 0.7)
    # Highlight along the upper-left of the bow.
    t = math.radians(40)
    bx, by = 66 - 30 * k * math.cos(t), 62 - 30 * k * math.sin(t)
    c.paint(fill(arc(c, bx, by, -135, 50, 16.5 * k, 1.8)), WHITE, 0.75)
    return c


@sprite("Canvas/UI/Skull")
def skull():
    c = Canvas(128)
    cranium = circle(c.x - 64, c.y - 54, 42)
    jaw = rect(c, 40, 66, 88, 110, 14)
    d = smooth_union(cranium, jaw, 14)
    c.paint(soft_shadow(fill(d - 4.5), 0, 3, 2.0), rgb("#000000", 0.2))
    outlined(c, d, vgrad(c, 12, 110, rgb("#ffffff"), rgb("#eef0f4"), rgb("#c9ced8")), INK, 4.5)
    # Shade on the lower right for roundness.
    shade = intersect(d, -circle(c.x - 56, c.y - 46, 50))
    c.paint(fill(shade), rgb("#aab1bf", 0.45))
    eye_l = ellipse(*local(c, 46, 62, 12), 12.5, 11.5)
    eye_r = ellipse(*local(c, 82, 62, -12), 12.5, 11.5)
    c.paint(fill(union(eye_l, eye_r)), INK)
    c.paint(fill(union(circle(c.x - 42, c.y - 58, 3.2), circle(c.x - 78, c.y - 58, 3.2))), WHITE, 0.9)
    nose = polygon(c.x, c.y, [(64, 76), (58.5, 86), (69.5, 86)]) - 1.8
    c.paint(fill(nose), INK)
    teeth = union(*[capsule(c, x, 97, x, 106, 1.6) for x in (53, 64, 75)])
    c.paint(fill(teeth), INK)
    return c


@sprite("Canvas/UI/Chest")
def chest():
    c = Canvas(128)
    wood_ink = rgb("#4a2511")
    lid = union(rect(c, 14, 24, 114, 62, 20), rect(c, 14, 44, 114, 62, 3))
    body = rect(c, 16, 58, 112, 112, 7)
    whole = union(lid, body)
    c.paint(soft_shadow(fill(whole - 4.5), 0, 3, 2.0), rgb("#000000", 0.22))
    c.paint(fill(whole - 4.5), wood_ink)
    c.paint(fill(body), vgrad(c, 58, 112, rgb("#b86b32"), rgb("#8a471c")))
    for y in (76, 94):
        c.paint(fill(capsule(c, 18, y, 110, y, 1.1)) * fill(body), rgb("#6e3614"))
    c.paint(fill(lid), vgrad(c, 24, 62, rgb("#d4894a"), rgb("#a85d28")))
    c.paint(fill(capsule(c, 22, 42, 106, 42, 1.1)) * fill(lid), rgb("#7a3d17"))
    c.paint(fill(rect(c, 28, 29, 100, 34, 2.5)) * fill(lid), WHITE, 0.35)
    # Gold straps, seam trim and the lock plate.
    gold = vgrad(c, 20, 116, GOLD_TOP, GOLD_BOTTOM)
    straps = union(rect(c, 25, 20, 37, 118), rect(c, 91, 20, 103, 118))
    straps = intersect(straps, whole)
    trim = intersect(rect(c, 10, 56, 118, 64), whole)
    bands = union(straps, trim)
    c.paint(fill(bands + 0.5) * fill(whole), wood_ink)
    c.paint(fill(bands + 2.0) * fill(whole), gold)
    for x in (31, 97):
        for y in (34, 76, 100):
            c.paint(fill(circle(c.x - x, c.y - y, 2.2)), rgb("#b8650a"))
    plate = rect(c, 52, 50, 76, 80, 6)
    outlined(c, plate, vgrad(c, 50, 80, rgb("#fff08a"), GOLD_BOTTOM), wood_ink, 3.0)
    keyhole = union(circle(c.x - 64, c.y - 62, 4), rect(c, 62, 62, 66, 72, 1.5))
    c.paint(fill(keyhole), wood_ink)
    return c


@sprite("Canvas/UI/Shine")
def shine():
    c = Canvas(512)
    px, py = local(c, 256, 256)
    r = np.hypot(px, py)
    th = np.arctan2(py, px)
    n = 16
    period = 2 * math.pi / n
    s = (th + math.pi) / period
    k = np.floor(s)
    a = np.abs(s - k - 0.5) * period           # angle from the ray's axis
    long_ray = (k % 2 == 0)
    half = np.where(long_ray, 0.27, 0.2) * period
    reach = np.where(long_ray, 254.0, 206.0)
    edge = (a - half) * np.maximum(r, 1.0)
    ray = soft(edge, 6.0) * np.clip(1.0 - r / reach, 0.0, 1.0) ** 1.1
    core = np.clip(1.0 - r / 120.0, 0.0, 1.0) ** 2
    alpha = np.clip(np.maximum(ray * 0.95, core * 0.9), 0.0, 1.0)
    colour = rgrad(c, 256, 256, 250, rgb("#ffffff"), rgb("#fff6c4"), rgb("#ffe27a"))
    c.paint(alpha, colour)
    return c


@sprite("Canvas/UI/Finger")
def finger():
    c = Canvas(160)
    # Built upright in (u, v) around the knuckles, then tilted and scaled.
    k = 0.86
    u, v = local(c, 86, 80, -12)
    u, v = u / k, v / k

    def seg(ax, ay, bx, by, r):
        return (segment(u, v, ax, ay, bx, by) - r) * k

    index = seg(-22, -66, -22, 10, 14)
    middle = box(u - 5, v + 2, 13, 18, 12) * k
    ring = box(u - 27, v - 4, 11.5, 16, 10.5) * k
    pinky = box(u - 44, v - 12, 9.5, 13, 8.5) * k
    palm = box(u - 8, v - 38, 41, 28, 22) * k
    thumb = seg(-30, 44, -50, 14, 12.5)
    cuff = box(u - 8, v - 74, 31, 10, 5) * k
    whole = union(index, middle, ring, pinky, palm, thumb, cuff)
    c.paint(soft_shadow(fill(whole - 5), 0, 4, 2.5), rgb("#000000", 0.25))
    c.paint(fill(whole - 5), INK)
    skin = vgrad(c, 14, 150, rgb("#ffffff"), rgb("#f6f7fa"), rgb("#dfe3ea"))
    for part in (pinky, ring, middle, index):
        outlined(c, part, skin, INK, 3.0)
    c.paint(fill(palm), skin)
    c.paint(fill(intersect(palm, -box(u + 4, v - 34, 41, 28, 22) * k)), rgb("#c9ced8", 0.5))
    outlined(c, thumb, skin, INK, 3.0)
    outlined(c, cuff, vgrad(c, 130, 156, rgb("#eef1f5"), rgb("#c5cbd6")), INK, 3.0)
    return c


@sprite("Canvas/UI/Infinity")
def infinity():
    """The figure-of-eight track under the controls hint's finger."""
    c = Canvas(256, 128)
    pts = []
    for i in range(241):
        t = 2.0 * math.pi * i / 240
        k = 1.0 + math.sin(t) ** 2
        pts.append((128 + 108 * math.cos(t) / k, 64 + 108 * math.sin(t) * math.cos(t) / k))
    track = polyline(c, pts, 7.0)
    c.paint(soft_shadow(fill(track), 0, 3, 2.0), rgb("#000000", 0.18))
    c.paint(fill(track), WHITE)
    return c


@sprite("Canvas/UI/Arrow")
def arrow():
    c = Canvas(96)
    d = poly(c, [(22, 26), (74, 26), (48, 70)]) - 7
    c.paint(soft_shadow(fill(d - 5), 0, 3, 2.0), rgb("#000000", 0.25))
    outlined(c, d, vgrad(c, 19, 78, rgb(1.0), rgb(1.0), rgb(0.86)), INK, 5.0)
    return c


def speaker(c, dx=0.0):
    cone = poly(c, [(42 + dx, 52), (64 + dx, 34), (64 + dx, 94), (42 + dx, 76)]) - 4
    body = rect(c, 22 + dx, 50, 46 + dx, 78, 6)
    return union(cone, body)


@sprite("Canvas/UI/SoundOn")
def sound_on():
    c = Canvas(128)
    waves = union(arc(c, 66, 64, 0, 45, 20, 5.5), arc(c, 66, 64, 0, 45, 37, 5.5))
    white_icon(c, union(speaker(c, -4), waves))
    return c


@sprite("Canvas/UI/SoundOff")
def sound_off():
    c = Canvas(128)
    cx, cy, h = 93, 64, 12.5
    cross = union(capsule(c, cx - h, cy - h, cx + h, cy + h, 5.5),
                  capsule(c, cx - h, cy + h, cx + h, cy - h, 5.5))
    white_icon(c, union(speaker(c, -6), cross))
    return c


def phone(c):
    outer = rect(c, 45, 26, 83, 102, 10)
    screen = rect(c, 51.5, 35, 76.5, 86, 3)
    button_hole = circle(c.x - 64, c.y - 94, 3.2)
    return subtract(subtract(outer, screen), button_hole)


@sprite("Canvas/UI/VibrateOn")
def vibrate_on():
    c = Canvas(128)
    marks = union(arc(c, 64, 64, 0, 26, 32, 4.5), arc(c, 64, 64, 0, 22, 45, 4.5),
                  arc(c, 64, 64, 180, 26, 32, 4.5), arc(c, 64, 64, 180, 22, 45, 4.5))
    white_icon(c, union(phone(c), marks))
    return c


@sprite("Canvas/UI/VibrateOff")
def vibrate_off():
    c = Canvas(128)
    slash_gap = capsule(c, 30, 28, 98, 100, 10.5)
    slash = capsule(c, 30, 28, 98, 100, 5.5)
    white_icon(c, union(subtract(phone(c), slash_gap), slash))
    return c


def round_button(size, top, bottom, lip):
    c = Canvas(size)
    s = size / 128.0
    cx, R, t = 64 * s, 58 * s, 7 * s
    d_face = circle(c.x - cx, c.y - (64 * s - t / 2), R)
    d_lip = circle(c.x - cx, c.y - (64 * s + t / 2), R)
    c.paint(soft_shadow(fill(union(d_face, d_lip)), 0, 2 * s, 2 * s), rgb("#000000", 0.25))
    c.paint(fill(d_lip), lip)
    c.paint(fill(d_face), vgrad(c, 64 * s - R, 64 * s + R, top, bottom))
    rim = fill(d_face) * (1.0 - fill(circle(c.x - cx, c.y - (64 * s - t / 2 + 3 * s), R)))
    c.paint(rim, WHITE, 0.45)
    gloss(c, d_face, cx, 64 * s - 0.5 * R, 0.62 * R, 0.32 * R, 0.22)
    return c


@sprite("Canvas/UI/ToggleOn")
def toggle_on():
    return round_button(128, rgb("#86e35a"), rgb("#3fbf34"), rgb("#2a8a27"))


@sprite("Canvas/UI/ToggleOff")
def toggle_off():
    return round_button(128, rgb("#c3cad6"), rgb("#8d98aa"), rgb("#66718a"))


@sprite("Canvas/UI/Close")
def close():
    c = Canvas(96)
    cx, R, t = 48, 38, 5
    d_face = circle(c.x - cx, c.y - (47 - t / 2), R)
    d_lip = circle(c.x - cx, c.y - (47 + t / 2), R)
    whole = union(d_face, d_lip)
    c.paint(soft_shadow(fill(whole - 4), 0, 2, 2), rgb("#000000", 0.3))
    c.paint(fill(whole - 4), WHITE)
    c.paint(fill(d_lip), rgb("#a91f1a"))
    c.paint(fill(d_face), vgrad(c, 47 - R, 47 + R, rgb("#ff7a6b"), rgb("#e8322a")))
    gloss(c, d_face, cx, 30, 24, 11, 0.25)
    h, cy = 11.5, 44.5
    x = union(capsule(c, cx - h, cy - h, cx + h, cy + h, 5.5),
              capsule(c, cx - h, cy + h, cx + h, cy - h, 5.5))
    c.paint(soft_shadow(fill(x), 0, 2, 1.0), rgb("#8a1712", 0.6))
    c.paint(fill(x), WHITE)
    return c


@sprite("Canvas/UI/ShopIcon")
def shop_icon():
    c = Canvas(128)
    bag = poly(c, [(34, 50), (94, 50), (100, 106), (28, 106)]) - 6
    handle = arc(c, 64, 52, -90, 78, 19, 4.5)
    whole = union(bag, handle)
    c.paint(soft_shadow(fill(whole - 4.5), 0, 3, 2.0), rgb("#000000", 0.22))
    c.paint(fill(whole - 4.5), INK)
    c.paint(fill(handle), rgb("#ffd3e6"))
    c.paint(fill(bag), INK)
    c.paint(fill(bag), vgrad(c, 44, 112, rgb("#ff86bd"), rgb("#e93d8a")))
    fold = intersect(bag, rect(c, 0, 0, 128, 58))
    c.paint(fill(fold), rgb("#ffa9d0"))
    c.paint(fill(intersect(bag, rect(c, 0, 57, 128, 60))), rgb("#c92a72", 0.6))
    # A little white hanger on the bag front.
    hook = union(arc(c, 64, 70, -70, 115, 5.0, 2.4), capsule(c, 64, 75, 64, 78, 2.4))
    hanger = polyline(c, [(64, 78), (44, 94), (84, 94), (64, 78)], 2.8)
    c.paint(fill(union(hook, hanger)), WHITE)
    return c


@sprite("Canvas/UI/Hat")
def hat():
    c = Canvas(96)
    crown = smooth_union(rect(c, 26, 26, 70, 66, 13), rect(c, 30, 40, 66, 66, 4), 4)
    dent = ellipse(c.x - 48, c.y - 22, 11, 7)
    crown = subtract(crown, dent)
    brim = ellipse(c.x - 48, c.y - 66, 41, 10.5)
    whole = smooth_union(crown, brim, 4)
    c.paint(soft_shadow(fill(whole - 3.5), 0, 2, 1.5), rgb("#000000", 0.22))
    outlined(c, whole, vgrad(c, 18, 78, rgb(1.0), rgb(0.86)), INK, 3.5)
    band = intersect(crown, rect(c, 0, 51, 96, 60))
    c.paint(fill(band), rgb(0.62))
    return c


@sprite("Canvas/UI/Shirt")
def shirt():
    c = Canvas(96)
    pts = [(35, 17), (20, 23), (8, 40), (19, 51), (27, 45), (27, 83), (69, 83), (69, 45),
           (77, 51), (88, 40), (76, 23), (61, 17)]
    body = poly(c, pts) - 1.5
    neck = ellipse(c.x - 48, c.y - 15, 13.5, 9.5)
    d = subtract(body, neck)
    c.paint(soft_shadow(fill(d - 3.5), 0, 2, 1.5), rgb("#000000", 0.22))
    outlined(c, d, vgrad(c, 15, 85, rgb(1.0), rgb(0.88)), INK, 3.5)
    collar = intersect(d, neck - 4.5)
    c.paint(fill(collar), rgb(0.68))
    return c


@sprite("Canvas/UI/Retry")
def retry():
    c = Canvas(96)
    cx, cy, ra = 47, 52, 26
    ring = arc(c, cx, cy, 135, 138, ra, 7.5)
    head = poly(c, [(cx - 1, cy - ra - 15), (cx + 17, cy - ra), (cx - 1, cy - ra + 15)]) - 2.5
    d = union(ring, head)
    c.paint(soft_shadow(fill(d - 4), 0, 3, 2.0), rgb("#000000", 0.25))
    outlined(c, d, vgrad(c, 10, 86, rgb(1.0), rgb(0.86)), INK, 4.0)
    return c


@sprite("Canvas/UI/Star")
def star():
    c = Canvas(96)
    d = poly(c, star_points(48, 52, 38, 17)) - 4.5
    c.paint(soft_shadow(fill(d - 4), 0, 3, 2.0), rgb("#000000", 0.22))
    outlined(c, d, vgrad(c, 8, 88, rgb("#fff27a"), rgb("#ffd23a"), rgb("#ffa600")), rgb("#b85a05"), 4.0)
    inner = poly(c, star_points(48, 52, 24, 10.5)) - 2
    c.paint(fill(inner), vgrad(c, 24, 60, rgb(1.0, 0.45), rgb(1.0, 0.0)))
    return c


def heart_points(cx, cy, s, n=240):
    pts = []
    for i in range(n):
        t = 2 * math.pi * i / n
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + s * x, cy - s * y))
    return pts


@sprite("Canvas/UI/Heart")
def heart():
    c = Canvas(96)
    d = poly(c, heart_points(48, 46, 2.45)) - 1
    c.paint(soft_shadow(fill(d - 4), 0, 3, 2.0), rgb("#000000", 0.22))
    outlined(c, d, vgrad(c, 12, 88, rgb("#ff7088"), rgb("#f2284d"), rgb("#c8102e")), rgb("#7d0d22"), 4.0)
    hi = ellipse(*local(c, 30, 30, -35), 9, 5.5)
    c.paint(fill(hi), WHITE, 0.75)
    c.paint(fill(circle(c.x - 22, c.y - 41, 2.6)), WHITE, 0.75)
    return c


@sprite("Canvas/UI/Locked")
def locked():
    c = Canvas(128)
    shackle = union(arc(c, 64, 56, -90, 90, 22, 7.5),
                    capsule(c, 42, 56, 42, 70, 7.5), capsule(c, 86, 56, 86, 70, 7.5))
    body = rect(c, 28, 60, 100, 114, 13)
    whole = union(shackle, body)
    c.paint(soft_shadow(fill(whole - 4.5), 0, 3, 2.0), rgb("#000000", 0.22))
    c.paint(fill(whole - 4.5), INK)
    c.paint(fill(shackle), vgrad(c, 26, 70, rgb("#f1f4f8"), rgb("#a4aebd")))
    c.paint(fill(arc(c, 64, 56, -110, 40, 22, 2.0)), WHITE, 0.8)
    c.paint(fill(body), INK)
    c.paint(fill(body), vgrad(c, 60, 114, rgb("#ffe36b"), rgb("#ffc02e"), rgb("#f29a0e")))
    c.paint(fill(rect(c, 36, 66, 92, 72, 3)), WHITE, 0.45)
    keyhole = union(circle(c.x - 64, c.y - 84, 7.5), poly(c, [(60, 86), (68, 86), (70, 101), (58, 101)]) - 1.5)
    c.paint(fill(keyhole), rgb("#6b3a06"))
    return c


@sprite("Canvas/UI/Rewarded")
def rewarded():
    c = Canvas(128)
    body = rect(c, 20, 54, 108, 114, 12)
    lid = rect(c, 13, 40, 115, 62, 10)
    loop_l = ellipse(*local(c, 48, 30, 25), 16, 9.5)
    loop_r = ellipse(*local(c, 80, 30, -25), 16, 9.5)
    bow = union(loop_l, loop_r, circle(c.x - 64, c.y - 36, 8))
    whole = union(body, lid, bow)
    c.paint(soft_shadow(fill(whole - 4.5), 0, 3, 2.0), rgb("#000000", 0.22))
    c.paint(fill(whole - 4.5), INK)
    gold = vgrad(c, 18, 116, GOLD_TOP, GOLD_BOTTOM)
    c.paint(fill(bow), gold)
    holes = union(ellipse(*local(c, 49, 30, 25), 8, 3.5), ellipse(*local(c, 79, 30, -25), 8, 3.5))
    c.paint(fill(holes), rgb("#c97a0c"))
    c.paint(fill(body), vgrad(c, 54, 114, rgb("#9b5cff"), rgb("#6a30de")))
    c.paint(fill(lid), INK)
    c.paint(fill(lid), vgrad(c, 40, 62, rgb("#c08aff"), rgb("#8d4ff5")))
    ribbon = intersect(rect(c, 56, 30, 72, 120), union(body, lid))
    c.paint(fill(ribbon), gold)
    c.paint(fill(circle(c.x - 64, c.y - 36, 8)), gold)
    play = circle(c.x - 64, c.y - 86, 21)
    c.paint(soft_shadow(fill(play), 0, 2, 1.5), rgb("#3a1580", 0.45))
    c.paint(fill(play - 3.5), INK)
    c.paint(fill(play), WHITE)
    tri = poly(c, [(59, 76), (59, 96), (75, 86)]) - 2.5
    c.paint(fill(tri), rgb("#ff3f7f"))
    return c


def sparkle_shape(c, cx, cy, r, pinch, deg=0.0):
    return poly(c, sparkle_points(cx, cy, r, pinch, deg=deg))


@sprite("Canvas/UI/LegendSparkle")
def legend_sparkle():
    c = Canvas(64)
    glow = np.clip(1.0 - np.hypot(c.x - 32, c.y - 32) / 20.0, 0.0, 1.0) ** 2
    c.paint(glow, WHITE, 0.55)
    c.paint(fill(sparkle_shape(c, 32, 32, 30, 0.48)), WHITE)
    return c


@sprite("Sprites/Sparkle")
def sparkle():
    c = Canvas(64)
    glow = np.clip(1.0 - np.hypot(c.x - 32, c.y - 32) / 22.0, 0.0, 1.0) ** 2
    c.paint(glow, rgb("#ffe066"), 0.7)
    c.paint(fill(sparkle_shape(c, 32, 32, 17, 0.5, deg=45)), rgb("#fff3b0"), 0.8)
    c.paint(fill(sparkle_shape(c, 32, 32, 30, 0.45)), rgrad(c, 32, 32, 24, rgb("#ffffff"), rgb("#fff0a0")))
    return c


# ------------------------------------------------------------- shop cells --

def cell(frame_top, frame_bottom, lip, inner_top, inner_bottom):
    c = Canvas(160)
    d_all = rect(c, 4, 4, 156, 156, 30)
    d_face = rect(c, 4, 4, 156, 150, 30)
    d_inner = rect(c, 14, 14, 146, 140, 21)
    c.paint(fill(d_all), lip)
    c.paint(fill(d_face), vgrad(c, 4, 150, frame_top, frame_bottom))
    rim = fill(d_face) * (1.0 - fill(rect(c, 4, 7, 156, 153, 30)))
    c.paint(rim, WHITE, 0.5)
    c.paint(fill(d_inner + 1.5), lip, 0.55)
    c.paint(fill(d_inner), vgrad(c, 14, 140, inner_top, inner_bottom))
    inner_shadow = fill(d_inner) * (1.0 - fill(rect(c, 14, 19, 146, 145, 21)))
    c.paint(inner_shadow, lip, 0.22)
    return c


@sprite("Canvas/UI/CellCommon", (40, 44, 40, 40))
def cell_common():
    return cell(rgb(0.86), rgb(0.7), rgb(0.52), rgb(1.0), rgb(0.94))


@sprite("Canvas/UI/CellRare", (40, 44, 40, 40))
def cell_rare():
    return cell(rgb("#62d2ff"), rgb("#2a8cf0"), rgb("#1b5bb8"), rgb("#f2f9ff"), rgb("#d8ebff"))


@sprite("Canvas/UI/CellEpic", (40, 44, 40, 40))
def cell_epic():
    return cell(rgb("#dc86ff"), rgb("#a63cef"), rgb("#6c1fae"), rgb("#fcf3ff"), rgb("#f0dcff"))


@sprite("Canvas/UI/CellLegendary", (40, 44, 40, 40))
def cell_legendary():
    return cell(rgb("#ffe46b"), rgb("#ffa51c"), rgb("#c46500"), rgb("#fffbef"), rgb("#ffefc6"))


@sprite("Canvas/UI/CellSelected", (46, 46, 46, 46))
def cell_selected():
    c = Canvas(160)
    outer = rect(c, 1.5, 1.5, 158.5, 158.5, 33)
    inner = rect(c, 12, 12, 148, 148, 22)
    frame = subtract(outer, inner)
    c.paint(fill(frame), rgb("#178a12"))
    c.paint(fill(subtract(outer + 2.0, inner - 2.0)), vgrad(c, 0, 160, rgb("#8cff5a"), rgb("#3ed62a")))
    c.paint(fill(subtract(inner - 2.0, inner)), WHITE, 0.9)
    # Check badge in the top-right corner.
    cx, cy = 136, 24
    d = circle(c.x - cx, c.y - cy, 17)
    c.paint(soft_shadow(fill(d), 0, 2, 1.5), rgb("#000000", 0.3))
    c.paint(fill(d - 3), WHITE)
    c.paint(fill(d), vgrad(c, 7, 41, rgb("#6be84a"), rgb("#2fb524")))
    pts = [(cx - 8, cy + 0.5), (cx - 2.5, cy + 6), (cx + 8, cy - 5.5)]
    c.paint(fill(polyline(c, pts, 3.2)), WHITE)
    return c


# -------------------------------------------------------- world sprites --

def hp_pip(outline, top, bottom, highlight):
    c = Canvas(64, 24)
    c.paint(fill(rect(c, 2, 2, 62, 22, 9)), outline)
    c.paint(fill(rect(c, 4.5, 4.5, 59.5, 19.5, 6.5)), vgrad(c, 4, 20, top, bottom))
    c.paint(fill(rect(c, 9, 6.5, 55, 11, 2.2)), WHITE, highlight)
    return c


@sprite("Sprites/HpBar")
def hp_bar():
    return hp_pip(rgb("#7d1414"), rgb("#ff7070"), rgb("#d92626"), 0.55)


@sprite("Sprites/HpBarEmpty")
def hp_bar_empty():
    return hp_pip(rgb("#1a1d24"), rgb("#4a505c"), rgb("#2e333d"), 0.14)


@sprite("Sprites/AreaMarker")
def area_marker():
    c = Canvas(256)
    r = np.hypot(c.x - 128, c.y - 128)
    disc = np.clip(r / 112.0, 0.0, 1.0)
    c.paint(soft(r - 112, 3.0), WHITE, 1.0)
    c.erase(soft(r - 112, 3.0) * (1.0 - (0.07 + 0.2 * disc ** 2)))
    c.paint(soft(np.abs(r - 112) - 7.0, 3.5), WHITE)
    return c


@sprite("Sprites/ProgressRing")
def progress_ring():
    c = Canvas(256)
    r = np.hypot(c.x - 128, c.y - 128)
    c.paint(fill(np.abs(r - 111) - 13), WHITE)
    return c


@sprite("Sprites/Puff")
def puff():
    c = Canvas(128)
    bumps = ((64, 78, 30), (36, 84, 20), (92, 84, 20), (46, 58, 22), (82, 56, 24), (62, 40, 20))
    d = circle(c.x - bumps[0][0], c.y - bumps[0][1], bumps[0][2])
    for cx, cy, r in bumps[1:]:
        d = smooth_union(d, circle(c.x - cx, c.y - cy, r), 6)
    d = subtract(d, rect(c, 0, 102, 128, 128))   # a flatter bottom
    d = smooth_union(d, rect(c, 28, 86, 100, 101, 10), 8)
    c.paint(soft(d, 3.5), vgrad(c, 20, 104, rgb(1.0), rgb(0.96), rgb(0.8)))
    # A soft shade under each upper bump keeps the puff readable.
    shade = 0
    for cx, cy, r in bumps[3:]:
        shade = np.maximum(shade, soft(circle(c.x - cx, c.y - (cy + r * 0.8), r * 0.9), 10.0))
    c.paint(shade * soft(d + 4, 6.0) * 0.2, rgb(0.72))
    return c


@sprite("Sprites/FootPrint")
def foot_print():
    c = Canvas(64, 128)
    fore = ellipse(*local(c, 34, 38, 4), 21, 31)
    heel = ellipse(c.x - 30, c.y - 100, 16.5, 21)
    arch = rect(c, 22, 50, 44, 90, 9)
    d = smooth_union(smooth_union(fore, heel, 14), arch, 10)
    d = subtract(d, ellipse(c.x - 12, c.y - 74, 7, 16))   # inner arch curve
    c.paint(fill(d), rgb("#34373f"))
    # Tread: chevrons on the forefoot (pointing forward), bars on the heel,
    # a solid rim kept around both.
    chevron = c.y + 0.45 * np.abs(c.x - 33.0)
    groove = np.abs(((chevron - 10.0) % 8.5) - 4.25) - 1.3
    c.erase(fill(intersect(-groove, fore + 4.5)) * (c.y < 62) * (chevron > 18.5))
    heel_groove = np.abs(((c.y - c.x * 0.15 - 80.0) % 8.0) - 4.0) - 1.2
    c.erase(fill(intersect(-heel_groove, heel + 4.5)) * (c.y > 84))
    c.erase(fill(capsule(c, 20, 66, 44, 66, 1.4)) * fill(d + 3))
    return c


@sprite("Sprites/Oil")
def oil():
    c = Canvas(256)
    px, py = local(c, 126, 128)
    px = px / 1.08
    th = np.arctan2(py, px)
    r = np.hypot(px, py)
    rng = np.random.default_rng(7)
    wobble = np.zeros_like(th)
    for k, amp in ((2, 0.04), (3, 0.045), (4, 0.02), (5, 0.025), (7, 0.012), (11, 0.006)):
        wobble = wobble + amp * np.cos(k * th + rng.uniform(0, 2 * math.pi))
    d = (r - 70.0 * (1.0 + wobble)) * 0.95
    for cx, cy, rr in ((74, 104, 42), (150, 78, 34), (186, 150, 52), (104, 184, 36),
                       (44, 158, 18), (214, 88, 16)):
        d = smooth_union(d, circle(c.x - cx, c.y - cy, rr), 28)
    for cx, cy, rr in ((236, 64, 6), (24, 190, 5.5), (230, 214, 7), (40, 70, 4), (130, 236, 4.5)):
        d = union(d, circle(c.x - cx, c.y - cy, rr))
    cov = soft(d, 2.2)
    c.paint(cov, rgrad(c, 112, 108, 130, rgb("#3a2456"), rgb("#221435"), rgb("#120a1e")))
    # Oily rainbow sheen just inside the rim, shifting hue around the slick.
    band = soft(np.abs(d + 9.0) - 4.0, 8.0) * cov
    hue = np.arctan2(c.y - 128, c.x - 126)
    t = (0.5 + 0.5 * np.sin(hue * 2 + 0.6))[..., None]
    sheen = np.asarray(rgb("#3d7fd6")) * (1.0 - t) + np.asarray(rgb("#b14fd6")) * t
    c.paint(band, sheen, 0.45)
    c.paint(cov * (1.0 - soft(d + 2.5, 3.0)), rgb("#07040c"), 0.7)
    c.paint(soft(ellipse(*local(c, 104, 100, -30), 62, 36), 40.0) * cov, rgb("#7a5cc4"), 0.3)
    # Glossy highlights.
    c.paint(fill(arc(c, 112, 124, -120, 22, 66, 5.5)) * cov, WHITE, 0.75)
    c.paint(soft(ellipse(*local(c, 190, 190, -40), 18, 4.5), 4.0) * cov, WHITE, 0.35)
    for cx, cy, rr, o in ((64, 90, 4.5, 0.9), (234, 62, 1.8, 0.8), (228, 211, 2.2, 0.7),
                          (206, 84, 3, 0.6)):
        c.paint(soft(circle(c.x - cx, c.y - cy, rr), 1.5) * cov, WHITE, o)
    return c


@sprite("Sprites/Shadow")
def shadow():
    c = Canvas(128)
    t = np.clip(np.hypot(c.x - 64, c.y - 64) / 62.0, 0.0, 1.0)
    c.paint((1.0 - t * t) ** 1.6, rgb("#000000", 0.65))
    return c


# ------------------------------------------------------------------- main --

class Pixels:
    """A sprite computed pixel by pixel (straight RGBA floats 0 … 1), saved like a canvas."""

    def __init__(self, rgba):
        self.rgba = rgba

    def save(self, path):
        from PIL import Image
        out = np.clip(np.round(self.rgba * 255.0), 0, 255).astype(np.uint8)
        Image.fromarray(out, "RGBA").save(path, "PNG", optimize=False, compress_level=9)


def tiling_noise(rng, size, blur_px):
    """Smooth noise that wraps around both edges (a box blur done by rolling)."""
    n = rng.random((size, size)).astype(np.float64)
    for _ in range(3):
        acc = np.zeros_like(n)
        for d in range(-blur_px, blur_px + 1):
            acc += np.roll(n, d, axis=0)
        n = acc / (2 * blur_px + 1)
        acc = np.zeros_like(n)
        for d in range(-blur_px, blur_px + 1):
            acc += np.roll(n, d, axis=1)
        n = acc / (2 * blur_px + 1)
    return (n - n.min()) / (n.max() - n.min())


@sprite("Sprites/Asphalt")
def asphalt():
    """The street's grain (128 px a 2.5-unit tile, seamless): near white, so it multiplies the
    ground's own colours; blotches of wear, fine dark grit and a few light stones."""
    rng = np.random.default_rng(7)
    size = 128
    blotch = tiling_noise(rng, size, 6)
    grit = rng.random((size, size))
    v = 0.93 + 0.07 * blotch
    v = np.where(grit < 0.10, v - 0.10 * (1.0 - grit / 0.10), v)
    v = np.where(grit > 0.985, np.minimum(v + 0.06, 1.0), v)
    rgba = np.ones((size, size, 4))
    rgba[..., 0] = v
    rgba[..., 1] = v
    rgba[..., 2] = v * 1.0
    return Pixels(rgba)


@sprite("Sprites/ConeBeam")
def cone_beam():
    """A cop's vision fan along its radius (v: 0 at the cop, 1 at full range; u unused): a warm
    glow that fades out from the cop and gathers again toward the edge, then a bright yellow rim
    and an outer red-orange line, so the edge reads both on dark asphalt (the bright band) and on
    pale pavement (the dark line)."""
    h = 128
    v = (np.arange(h) + 0.5) / h
    glow = np.stack([np.ones(h), 0.80 + 0.10 * v, 0.40 + 0.12 * v], -1)
    alpha = 0.40 - 0.20 * v + 0.22 * np.clip((v - 0.6) / 0.32, 0.0, 1.0) ** 2
    rgba = np.concatenate([glow, alpha[:, None]], -1)
    bright = (v >= 0.915) & (v < 0.96)
    line = v >= 0.96
    rgba[bright] = [1.0, 0.95, 0.62, 0.96]
    rgba[line] = [0.60, 0.15, 0.04, 0.96]
    # The image's bottom row is v = 0 (the cop's end): textures load bottom row first.
    return Pixels(np.repeat(rgba[::-1, None, :], 4, axis=1))


def main(argv):
    names = argv[1:] or sorted(SPRITES)
    unknown = [n for n in names if n not in SPRITES]
    if unknown:
        sys.exit("unknown sprite: " + ", ".join(unknown))
    for name in names:
        path = os.path.join(ASSETS, name + ".png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        SPRITES[name]().save(path)
        print(path)
    borders_path = os.path.join(ASSETS, "Canvas", "SpriteBorders.json")
    os.makedirs(os.path.dirname(borders_path), exist_ok=True)
    with open(borders_path, "w", encoding="utf-8") as f:
        json.dump({k: BORDERS[k] for k in sorted(BORDERS)}, f, indent=2)
        f.write("\n")
    print(borders_path)


if __name__ == "__main__":
    main(sys.argv)
