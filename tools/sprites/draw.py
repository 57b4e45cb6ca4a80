"""Small drawing kit for the sprite generator.

Every shape is a signed distance field measured in output pixels (negative
inside), evaluated on a grid SS times finer than the final sprite. A canvas
keeps premultiplied colour so that compositing, blurring and the final
LANCZOS downsample never leak dark fringes into antialiased edges; the PNG is
written with straight alpha at the end.
"""

import math

import numpy as np
from PIL import Image

SS = 4  # supersampling factor: sprites are drawn at 4x and downsampled


# ----------------------------------------------------------------- colours --

def rgb(value, alpha=1.0):
    """'#rrggbb' (or a grey level 0..1) to an (r, g, b, a) tuple of floats."""
    if isinstance(value, (int, float)):
        return (float(value), float(value), float(value), alpha)
    value = value.lstrip("#")
    return (int(value[0:2], 16) / 255.0, int(value[2:4], 16) / 255.0,
            int(value[4:6], 16) / 255.0, alpha)


def mix(c0, c1, t):
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


# ------------------------------------------------------------------ canvas --

class Canvas:
    def __init__(self, w, h=None):
        h = w if h is None else h
        self.w, self.h = w, h
        self.x = ((np.arange(w * SS, dtype=np.float32) + 0.5) / SS)[None, :]
        self.y = ((np.arange(h * SS, dtype=np.float32) + 0.5) / SS)[:, None]
        self.rgb = np.zeros((h * SS, w * SS, 3), np.float32)
        self.a = np.zeros((h * SS, w * SS), np.float32)

    # Colour may be an (r, g, b, a) tuple or an array from the gradient
    # helpers (shape [..., 4]) that broadcasts against the canvas.
    def paint(self, cov, colour, opacity=1.0):
        col = np.asarray(colour, np.float32)
        cov = np.broadcast_to(np.asarray(cov, np.float32), self.a.shape)
        alpha = cov * opacity * col[..., 3]
        alpha = np.broadcast_to(alpha, self.a.shape)
        self.rgb *= (1.0 - alpha)[..., None]
        self.rgb += col[..., :3] * alpha[..., None]
        self.a *= (1.0 - alpha)
        self.a += alpha

    def erase(self, cov):
        keep = 1.0 - np.broadcast_to(np.asarray(cov, np.float32), self.a.shape)
        self.rgb *= keep[..., None]
        self.a *= keep

    def clip(self, cov):
        """Keep only what lies inside cov."""
        self.erase(1.0 - np.asarray(cov, np.float32))

    def layer(self, other, opacity=1.0):
        """Composite another canvas of the same size over this one."""
        o = opacity
        self.rgb *= (1.0 - other.a * o)[..., None]
        self.rgb += other.rgb * o
        self.a = self.a * (1.0 - other.a * o) + other.a * o

    def image(self):
        planes = [self.rgb[..., i] for i in range(3)] + [self.a]
        small = []
        for p in planes:
            im = Image.fromarray(np.ascontiguousarray(p, np.float32), "F")
            im = im.resize((self.w, self.h), Image.LANCZOS)
            small.append(np.asarray(im, np.float32))
        a = np.clip(small[3], 0.0, 1.0)
        # LANCZOS rings by a step or two next to hard edges; snap those
        # ripples so solid areas stay exactly opaque and empty ones empty.
        a = np.where(a > 1.0 - 2.0 / 255.0, 1.0, np.where(a < 2.0 / 255.0, 0.0, a))
        pm = np.clip(np.stack(small[:3], -1), 0.0, None)
        pm = np.minimum(pm, a[..., None])
        a8 = np.round(a * 255.0)
        with np.errstate(divide="ignore", invalid="ignore"):
            straight = np.where(a[..., None] > 0, pm / np.maximum(a, 1e-6)[..., None], 0.0)
        straight = np.clip(straight, 0.0, 1.0)
        straight = _bleed(straight, pm, a, a8 > 0)
        out = np.concatenate([np.round(straight * 255.0), a8[..., None]], -1)
        return Image.fromarray(out.astype(np.uint8), "RGBA")

    def save(self, path):
        self.image().save(path, "PNG", optimize=False, compress_level=9)


def _bleed(straight, pm, a, visible):
    """Give fully transparent pixels the colour of nearby visible ones, so
    bilinear filtering of straight-alpha textures shows no dark halos."""
    out = straight.copy()
    todo = ~visible
    for radius in (2, 6, 16, 48, 160):
        if not todo.any():
            break
        bp = blur(pm, radius)
        ba = blur(a, radius)
        ok = todo & (ba > 1e-4)
        col = bp / np.maximum(ba, 1e-6)[..., None]
        out[ok] = np.clip(col[ok], 0.0, 1.0)
        todo &= ~ok
    if todo.any():
        out[todo] = 1.0
    return out


# --------------------------------------------------------------- blurring --

def _box(arr, r, axis):
    if r < 1:
        return arr
    n = arr.shape[axis]
    pad = [(0, 0)] * arr.ndim
    pad[axis] = (r + 1, r)
    c = np.cumsum(np.pad(arr, pad, mode="constant"), axis=axis, dtype=np.float64)
    hi = np.take(c, np.arange(2 * r + 1, 2 * r + 1 + n), axis=axis)
    lo = np.take(c, np.arange(0, n), axis=axis)
    return ((hi - lo) / (2 * r + 1)).astype(np.float32)


def blur(arr, sigma):
    """Gaussian-like blur (three box passes); sigma in array pixels."""
    r = max(1, int(round(math.sqrt(12.0 * sigma * sigma / 3.0 + 1.0) / 2.0)))
    out = arr
    for axis in (0, 1):
        for _ in range(3):
            out = _box(out, r, axis)
    return out


def shifted(cov, dx, dy):
    """Coverage moved by (dx, dy) output pixels."""
    sx, sy = int(round(dx * SS)), int(round(dy * SS))
    cov = np.broadcast_to(np.asarray(cov, np.float32), np.shape(cov))
    out = np.zeros_like(cov)
    h, w = cov.shape
    ys = slice(max(sy, 0), h + min(sy, 0))
    yd = slice(max(-sy, 0), h + min(-sy, 0))
    xs = slice(max(sx, 0), w + min(sx, 0))
    xd = slice(max(-sx, 0), w + min(-sx, 0))
    out[ys, xs] = cov[yd, xd]
    return out


def soft_shadow(cov, dx=0.0, dy=3.0, sigma=3.0):
    """Blurred, offset copy of a coverage mask (sigma in output pixels)."""
    return blur(shifted(cov, dx, dy), sigma * SS)


# -------------------------------------------------------------- coverage --

def fill(d):
    """Crisp antialiased coverage of a distance field."""
    return np.clip(0.5 - d * SS, 0.0, 1.0)


def soft(d, width):
    """Coverage with a smooth edge `width` output pixels wide."""
    t = np.clip(0.5 - d / width, 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


def smoothstep(e0, e1, v):
    t = np.clip((v - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


# ------------------------------------------------------------- gradients --

def vgrad(c, y0, y1, *stops):
    """Vertical gradient through evenly spaced colour stops."""
    t = np.clip((c.y - y0) / (y1 - y0), 0.0, 1.0)
    return _ramp(t, stops)


def hgrad(c, x0, x1, *stops):
    t = np.clip((c.x - x0) / (x1 - x0), 0.0, 1.0)
    return _ramp(t, stops)


def rgrad(c, cx, cy, r, *stops):
    t = np.clip(np.hypot(c.x - cx, c.y - cy) / r, 0.0, 1.0)
    return _ramp(t, stops)


def _ramp(t, stops):
    stops = np.asarray(stops, np.float32)
    n = len(stops) - 1
    s = t * n
    i = np.clip(np.floor(s).astype(np.int32), 0, n - 1)
    f = (s - i)[..., None]
    return stops[i] * (1.0 - f) + stops[i + 1] * f


# ------------------------------------------------------- distance fields --

def local(c, cx, cy, deg=0.0):
    """Coordinates relative to (cx, cy), rotated so that a shape drawn in
    them appears turned by `deg` (clockwise on screen)."""
    px, py = c.x - cx, c.y - cy
    if deg == 0.0:
        return px, py
    t = math.radians(deg)
    ct, st = math.cos(t), math.sin(t)
    return px * ct + py * st, -px * st + py * ct


def circle(px, py, r):
    return np.hypot(px, py) - r


def ellipse(px, py, rx, ry):
    """Approximate distance to an ellipse (good near the edge)."""
    k0 = np.hypot(px / rx, py / ry)
    k1 = np.hypot(px / (rx * rx), py / (ry * ry))
    return k0 * (k0 - 1.0) / np.maximum(k1, 1e-6)


def box(px, py, hw, hh, r=0.0):
    """Rounded box centred on the origin, half sizes hw and hh."""
    qx = np.abs(px) - (hw - r)
    qy = np.abs(py) - (hh - r)
    out = np.hypot(np.maximum(qx, 0.0), np.maximum(qy, 0.0))
    return out + np.minimum(np.maximum(qx, qy), 0.0) - r


def rect(c, x0, y0, x1, y1, r=0.0, deg=0.0):
    """Rounded rectangle given by its corners, in canvas coordinates."""
    px, py = local(c, (x0 + x1) / 2.0, (y0 + y1) / 2.0, deg)
    return box(px, py, (x1 - x0) / 2.0, (y1 - y0) / 2.0, r)


def segment(px, py, ax, ay, bx, by):
    wx, wy = px - ax, py - ay
    ex, ey = bx - ax, by - ay
    h = np.clip((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0, 1.0)
    return np.hypot(wx - ex * h, wy - ey * h)


def capsule(c, ax, ay, bx, by, r):
    return segment(c.x, c.y, ax, ay, bx, by) - r


def polyline(c, pts, r):
    d = None
    for (ax, ay), (bx, by) in zip(pts[:-1], pts[1:]):
        s = segment(c.x, c.y, ax, ay, bx, by) - r
        d = s if d is None else np.minimum(d, s)
    return d


def polygon(px, py, pts):
    """Exact signed distance to a simple polygon."""
    pts = [(float(x), float(y)) for x, y in pts]
    x0, y0 = pts[0]
    d = (px - x0) ** 2 + (py - y0) ** 2
    d = np.broadcast_to(d, np.broadcast(px, py).shape).copy()
    s = np.ones_like(d)
    n = len(pts)
    for i in range(n):
        xi, yi = pts[i]
        xj, yj = pts[i - 1]
        ex, ey = xj - xi, yj - yi
        wx, wy = px - xi, py - yi
        h = np.clip((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0, 1.0)
        bx, by = wx - ex * h, wy - ey * h
        np.minimum(d, bx * bx + by * by, out=d)
        c1 = py >= yi
        c2 = py < yj
        c3 = ex * wy > ey * wx
        flip = (c1 & c2 & c3) | (~c1 & ~c2 & ~c3)
        s = np.where(flip, -s, s)
    return s * np.sqrt(d)


def poly(c, pts):
    return polygon(c.x, c.y, pts)


def arc(c, cx, cy, deg, half_aperture, ra, rb):
    """Arc of radius ra and half thickness rb with round caps, centred on
    (cx, cy), bulging toward direction `deg` (0 = right, 90 = down)."""
    u, v = local(c, cx, cy, deg)
    a, b = np.abs(v), u
    sa, ca = math.sin(math.radians(half_aperture)), math.cos(math.radians(half_aperture))
    end = np.hypot(a - sa * ra, b - ca * ra)
    ring = np.abs(np.hypot(a, b) - ra)
    return np.where(ca * a > sa * b, end, ring) - rb


def star_points(cx, cy, r_out, r_in, n=5, deg=-90.0):
    pts = []
    for i in range(2 * n):
        t = math.radians(deg + i * 180.0 / n)
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + r * math.cos(t), cy + r * math.sin(t)))
    return pts


def sparkle_points(cx, cy, r, pinch=0.55, steps=48, deg=0.0):
    """Four-point star with concave sides (a superellipse with exponent < 1)."""
    pts = []
    for i in range(steps * 4):
        t = 2.0 * math.pi * i / (steps * 4)
        ct, st = math.cos(t), math.sin(t)
        x = math.copysign(abs(ct) ** (2.0 / pinch), ct)
        y = math.copysign(abs(st) ** (2.0 / pinch), st)
        a = math.radians(deg)
        rx = x * math.cos(a) - y * math.sin(a)
        ry = x * math.sin(a) + y * math.cos(a)
        pts.append((cx + r * rx, cy + r * ry))
    return pts


def union(*ds):
    out = ds[0]
    for d in ds[1:]:
        out = np.minimum(out, d)
    return out


def smooth_union(a, b, k):
    h = np.maximum(k - np.abs(a - b), 0.0) / k
    return np.minimum(a, b) - h * h * k * 0.25


def subtract(a, b):
    return np.maximum(a, -b)


def intersect(a, b):
    return np.maximum(a, b)
