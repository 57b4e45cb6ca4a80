#!/usr/bin/env python3
"""Generates the street: the props' meshes (low-poly solids with flat vertex colours, one mesh a
prop), their templates, and the five level layouts.

    python3 tools/street/make_street.py        # writes into assets/

Deterministic: the same script writes the same files. Levels are laid out by hand in LEVELS
below (hazards, the bridge and the broken edges); the scenery along them follows simple rules.
The world is left-handed: x right, y up, z forward along the street. A mesh's front faces wind
so that cross(b - a, c - a) points out of the face.
"""
import json
import math
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..", "assets"))
MESHES = "Mats-Shader/Meshes"
MATS = "Mats-Shader/Street"
PROPS = "Prefabs/Levels/Props"

# --- palette (bright flat colours) ----------------------------------------------------------
def hexc(h, a=1.0):
    h = h.lstrip("#")
    return [int(h[0:2], 16) / 255, int(h[2:4], 16) / 255, int(h[4:6], 16) / 255, a]

C = {
    "asphalt": hexc("5E6672"), "dash": hexc("F7F7F2"), "walk": hexc("E8D2B4"), "walkTile": hexc("D8BE9A"),
    "curb": hexc("DADDE2"), "window": hexc("5BB4EE"), "frame": hexc("FFFFFF"), "door": hexc("9A5B3C"),
    "post": hexc("3D4852"), "bulb": hexc("FFF3A6"), "wood": hexc("D08A4C"), "trunk": hexc("8D6E63"),
    "leaf": hexc("5CCB5F"), "leaf2": hexc("43B649"), "planter": hexc("B9C0C8"), "flowerR": hexc("FF5A6E"),
    "flowerY": hexc("FFD23F"), "red": hexc("E63946"), "white": hexc("FFFFFF"), "metal": hexc("C5CCD4"),
    "darkMetal": hexc("6B7480"), "black": hexc("23262B"), "stone": hexc("BDB5A6"), "stoneDark": hexc("9C9485"),
    "dirt": hexc("7A5A3A"), "orange": hexc("FF7A1A"), "hydrant": hexc("F2C230"), "water": hexc("3FA9F5"),
    "yellowLine": hexc("FFCF3A"),
}
HOUSES = [  # body, roof, trim
    (hexc("FF8FA3"), hexc("B85C74"), hexc("FFFFFF")),
    (hexc("8FD3C1"), hexc("4E9C8A"), hexc("FFFFFF")),
    (hexc("FFD166"), hexc("C9923A"), hexc("FFFFFF")),
    (hexc("8EC5FF"), hexc("4F7FC0"), hexc("FFFFFF")),
    (hexc("C3A6FF"), hexc("7F66B8"), hexc("FFFFFF")),
    (hexc("FFB38A"), hexc("C47651"), hexc("FFFFFF")),
]


# --- mesh building --------------------------------------------------------------------------
class MeshData:
    def __init__(self):
        self.p, self.n, self.c, self.i = [], [], [], []

    def tri(self, a, b, c, normal, color):
        # Wind so that cross(b - a, c - a) points along the normal.
        ab = [b[k] - a[k] for k in range(3)]
        ac = [c[k] - a[k] for k in range(3)]
        cr = [ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2], ab[0] * ac[1] - ab[1] * ac[0]]
        if sum(cr[k] * normal[k] for k in range(3)) < 0:
            b, c = c, b
        base = len(self.p)
        for v in (a, b, c):
            self.p.append(list(v))
            self.n.append(list(normal))
            self.c.append(list(color))
        self.i += [base, base + 1, base + 2]

    def quad(self, a, b, c, d, normal, color):
        # Four shared corners; both triangles wound like the first.
        ab = [b[k] - a[k] for k in range(3)]
        ac = [c[k] - a[k] for k in range(3)]
        cr = [ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2], ab[0] * ac[1] - ab[1] * ac[0]]
        if sum(cr[k] * normal[k] for k in range(3)) < 0:
            b, d = d, b
        base = len(self.p)
        for v in (a, b, c, d):
            self.p.append(list(v))
            self.n.append(list(normal))
            self.c.append(list(color))
        self.i += [base, base + 1, base + 2, base, base + 2, base + 3]

    def box(self, x0, y0, z0, x1, y1, z1, color, skip=()):
        faces = {
            "+x": ([x1, y0, z0], [x1, y1, z0], [x1, y1, z1], [x1, y0, z1], [1, 0, 0]),
            "-x": ([x0, y0, z0], [x0, y0, z1], [x0, y1, z1], [x0, y1, z0], [-1, 0, 0]),
            "+y": ([x0, y1, z0], [x0, y1, z1], [x1, y1, z1], [x1, y1, z0], [0, 1, 0]),
            "-y": ([x0, y0, z0], [x1, y0, z0], [x1, y0, z1], [x0, y0, z1], [0, -1, 0]),
            "+z": ([x0, y0, z1], [x1, y0, z1], [x1, y1, z1], [x0, y1, z1], [0, 0, 1]),
            "-z": ([x0, y0, z0], [x0, y1, z0], [x1, y1, z0], [x1, y0, z0], [0, 0, -1]),
        }
        for key, (a, b, c, d, n) in faces.items():
            if key not in skip:
                self.quad(a, b, c, d, n, color)

    def cbox(self, cx, cy, cz, sx, sy, sz, color, skip=()):
        self.box(cx - sx / 2, cy - sy / 2, cz - sz / 2, cx + sx / 2, cy + sy / 2, cz + sz / 2, color, skip)

    def cylinder(self, cx, cz, y0, y1, r, color, seg=10, axis="y"):
        """Upright (or along x / z when `axis` says so) with flat-shaded sides and caps."""
        def P(u, v, h):  # u, v across the axis, h along it
            if axis == "y":
                return [cx + u, h, cz + v]
            if axis == "x":
                return [h, cx + u, cz + v]
            return [cx + u, cz + v, h]

        def N(u, v, h):
            if axis == "y":
                return [u, h, v]
            if axis == "x":
                return [h, u, v]
            return [u, v, h]

        for s in range(seg):
            a0 = 2 * math.pi * s / seg
            a1 = 2 * math.pi * (s + 1) / seg
            am = (a0 + a1) / 2
            u0, v0 = r * math.sin(a0), r * math.cos(a0)
            u1, v1 = r * math.sin(a1), r * math.cos(a1)
            self.quad(P(u0, v0, y0), P(u1, v1, y0), P(u1, v1, y1), P(u0, v0, y1), N(math.sin(am), math.cos(am), 0), color)
            self.tri(P(0, 0, y1), P(u0, v0, y1), P(u1, v1, y1), N(0, 0, 1), color)
            self.tri(P(0, 0, y0), P(u1, v1, y0), P(u0, v0, y0), N(0, 0, -1), color)

    def sphere(self, cx, cy, cz, r, color, seg=8, rings=6, sy=1.0):
        def pt(ri, si):
            lat = -math.pi / 2 + math.pi * ri / rings
            lon = 2 * math.pi * si / seg
            return [cx + r * math.cos(lat) * math.sin(lon), cy + r * sy * math.sin(lat), cz + r * math.cos(lat) * math.cos(lon)]

        for ri in range(rings):
            for si in range(seg):
                a, b, c, d = pt(ri, si), pt(ri + 1, si), pt(ri + 1, si + 1), pt(ri, si + 1)
                m = [(a[k] + b[k] + c[k] + d[k]) / 4 for k in range(3)]
                n = [m[0] - cx, (m[1] - cy) / max(sy, 1e-3), m[2] - cz]
                ln = math.sqrt(sum(x * x for x in n)) or 1
                n = [x / ln for x in n]
                if ri == 0:
                    self.tri(a, b, c, n, color)
                elif ri == rings - 1:
                    self.tri(a, b, d, n, color)
                else:
                    self.quad(a, b, c, d, n, color)

    def pyramid(self, cx, cz, y0, w, d, h, color):
        a, b = [cx - w / 2, y0, cz - d / 2], [cx + w / 2, y0, cz - d / 2]
        c, e = [cx + w / 2, y0, cz + d / 2], [cx - w / 2, y0, cz + d / 2]
        top = [cx, y0 + h, cz]
        for p0, p1 in ((a, b), (b, c), (c, e), (e, a)):
            mx, mz = (p0[0] + p1[0]) / 2 - cx, (p0[2] + p1[2]) / 2 - cz
            ln = math.sqrt(mx * mx + mz * mz + (0.35 * max(w, d)) ** 2)
            self.tri(p0, p1, top, [mx / ln, 0.35 * max(w, d) / ln, mz / ln], color)

    def json(self, uv_tile=None):
        r = lambda v: round(v, 3) + 0.0
        out = {
            "positions": [r(x) for v in self.p for x in v],
            "normals": [r(x) for v in self.n for x in v],
            "colors": [r(x) for v in self.c for x in v],
        }
        if uv_tile:
            # The ground's texture laid from above, one tile every uv_tile units.
            out["uvs"] = [r(x) for v in self.p for x in (v[0] / uv_tile, v[2] / uv_tile)]
        out["indices"] = self.i
        return out


def write(path, data, compact_children=False):
    full = os.path.join(ROOT, path + ".json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        if compact_children and "children" in data:
            head = {k: v for k, v in data.items() if k != "children"}
            text = json.dumps(head, indent=2)[:-2]
            lines = ",\n    ".join(json.dumps(ch, separators=(", ", ": ")) for ch in data["children"])
            f.write(text + ',\n  "children": [\n    ' + lines + "\n  ]\n}\n")
        else:
            f.write(json.dumps(data, indent=2) + "\n")


def write_mesh(name, mesh, uv_tile=None):
    full = os.path.join(ROOT, MESHES, name + ".json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(json.dumps(mesh.json(uv_tile), separators=(",", ":")) + "\n")
    return MESHES + "/" + name


# --- materials ------------------------------------------------------------------------------
def materials():
    write(MATS + "/VertexColor", {"shader": "Lit", "color": "#FFFFFF"})
    # The street's ground: the vertex colours under a tiling grain (asphalt speckle, worn paint,
    # pavement grit), near white so the colours stay those of the palette.
    write(MATS + "/StreetSurface", {"shader": "Lit", "color": "#FFFFFF", "texture": "Sprites/Asphalt",
                             "textureWrap": "Repeat"})
    write(MATS + "/Water", {"shader": "Lit", "color": "#3FA9F5"})


GROUND_TILE = 2.5  # units of street a tile of the ground's grain covers


def renderer(mesh, shadows=True, material="VertexColor"):
    comp = {"type": "MeshRenderer", "mesh": mesh, "materials": [MATS + "/" + material]}
    if not shadows:
        comp["castShadows"] = False
    return comp


# --- props ----------------------------------------------------------------------------------
FLAT = ("-y", "+x", "-x", "+z", "-z")  # a box of which only the top shows
STREET_TOP = -0.05  # the thief's feet sit just above it (the fall test casts 0.1 down)
WALK_TOP = 0.08
HALF = 4.0          # the street's half width: the thief is pulled back to x = ±HALF
# The curb stands clear of the thief's body (capsule radius 0.3) at the edge, so his feet never
# sink into it; the asphalt runs out to it.
CURB = HALF + 0.3


def sidewalk(m, comps, side, x0, length):
    """The raised pavement beyond the street edge at x0 on that side, with its curb; returns its
    outer x. Its collider is flush with the asphalt: the rise is only drawn, so nothing that
    reaches the curb catches on it or stands where the fall test finds no street."""
    xa, xb = (x0 - 3, x0) if side < 0 else (x0, x0 + 3)
    m.box(xa, WALK_TOP - 0.6, 0, xb, WALK_TOP, length, C["walk"])
    # Tile seams every metre.
    zz = 1.0
    while zz < length:
        m.box(xa, WALK_TOP, zz - 0.03, xb, WALK_TOP + 0.005, zz + 0.03, C["walkTile"], skip=FLAT)
        zz += 1.0
    ca, cb = (x0 - 0.25, x0) if side < 0 else (x0, x0 + 0.25)
    m.box(ca, WALK_TOP - 0.6, 0, cb, WALK_TOP + 0.03, length, C["curb"])
    comps.append({"type": "BoxCollider", "size": [3, 0.5, length], "center": [(xa + xb) / 2, STREET_TOP - 0.25, length / 2]})
    return xa if side < 0 else xb


def street_segment(name, length, left=(-HALF, True), right=(HALF, True)):
    """A stretch of street from z 0 to `length`: asphalt between left[0] and right[0], and a
    sidewalk on each side whose flag is set (the asphalt then runs out to the curb). Tagged
    Platform, on the ground layer.

    One box collides for the whole piece, its top at the asphalt's height from one outer edge
    to the other. The raised pavement is only drawn: a thief or a chaser pushed against the
    curb stands on the surface his fall test sees, instead of catching on a second box whose
    top is above his feet."""
    lx, lwalk = left
    rx, rwalk = right
    ax = -CURB if lwalk else lx  # where the asphalt ends
    bx = CURB if rwalk else rx
    m = MeshData()
    m.box(ax, STREET_TOP - 0.5, 0, bx, STREET_TOP, length, C["asphalt"])
    # Centre dashes and edge lines.
    z = 0.5
    while z + 2 <= length:
        m.box(-0.08, STREET_TOP, z, 0.08, STREET_TOP + 0.01, z + 2, C["dash"], skip=FLAT)
        z += 4
    for x in (lx + 0.25, rx - 0.25):
        m.box(x - 0.06, STREET_TOP, 0, x + 0.06, STREET_TOP + 0.01, length, C["dash"], skip=FLAT)
    outer = [ax, bx]
    for side, x0, on in ((-1, ax, lwalk), (1, bx, rwalk)):
        if not on:
            # A broken edge: warning stripes on the drop.
            n = int(length / 0.5)
            for k in range(n):
                col = C["yellowLine"] if k % 2 == 0 else C["black"]
                xa, xb = (x0, x0 + 0.15) if side < 0 else (x0 - 0.15, x0)
                m.box(xa, STREET_TOP - 0.5, k * 0.5, xb, STREET_TOP + 0.02, (k + 1) * 0.5, col, skip=("-y", "+z", "-z"))
            continue
        outer[0 if side < 0 else 1] = sidewalk(m, [], side, x0, length)
    comps = [{"type": "BoxCollider", "size": [round(outer[1] - outer[0], 6), 0.5, length],
              "center": [round((outer[0] + outer[1]) / 2, 6), STREET_TOP - 0.25, length / 2]}]
    mesh = write_mesh(name, m, GROUND_TILE)
    write(PROPS + "/" + name, {"name": name, "tag": "Platform", "layer": "Ground",
                               "components": comps + [renderer(mesh, shadows=False, material="StreetSurface")]})


def house(index):
    body, roof, trim = HOUSES[index]
    height = [5.0, 6.5, 8.0, 5.5, 7.0, 6.0][index]
    depth, width = 4.0, 6.0  # x, z
    m = MeshData()
    # The street-facing side is -x.
    m.box(-depth / 2, 0, -width / 2, depth / 2, height, width / 2, body)
    m.box(-depth / 2 - 0.15, height, -width / 2 - 0.1, depth / 2, height + 0.35, width / 2 + 0.1, roof)
    m.box(-depth / 2 - 0.05, height - 0.3, -width / 2, -depth / 2, height, width / 2, trim)  # cornice
    m.box(-depth / 2 - 0.04, 0, -width / 2, -depth / 2, 0.5, width / 2, roof)                 # plinth
    floors = int((height - 1.2) // 1.9)
    for f in range(floors):
        y = 2.2 + f * 1.9
        if y + 1.0 > height - 0.4:
            break
        for zc in (-1.8, 0.0, 1.8):
            m.box(-depth / 2 - 0.06, y - 0.05, zc - 0.5, -depth / 2, y + 1.05, zc + 0.5, trim)
            m.box(-depth / 2 - 0.08, y + 0.05, zc - 0.4, -depth / 2 - 0.06, y + 0.95, zc + 0.4, C["window"])
    # Ground floor: a door and a shop window under a striped awning.
    m.box(-depth / 2 - 0.06, 0.5, -2.2, -depth / 2, 2.2, -1.2, trim)
    m.box(-depth / 2 - 0.08, 0.5, -2.1, -depth / 2 - 0.06, 2.1, -1.3, C["door"])
    m.box(-depth / 2 - 0.08, 0.8, -0.6, -depth / 2, 1.9, 2.4, C["window"])
    for k in range(6):
        col = C["red"] if (k + index) % 2 == 0 else C["white"]
        z0 = -0.8 + k * 0.55
        m.box(-depth / 2 - 0.9, 2.0, z0, -depth / 2, 2.15, z0 + 0.55, col)
    mesh = write_mesh("House%d" % (index + 1), m)
    write(PROPS + "/House%d" % (index + 1), {
        "name": "House%d" % (index + 1), "layer": "Obstacle",
        "components": [{"type": "BoxCollider", "size": [depth, height, width], "center": [0, height / 2, 0]}, renderer(mesh)]})


def lamp():
    m = MeshData()
    m.cylinder(0, 0, WALK_TOP, 0.3, 0.16, C["post"], seg=8)
    m.cylinder(0, 0, 0.3, 3.4, 0.07, C["post"], seg=8)
    m.box(-0.9, 3.3, -0.05, 0.0, 3.4, 0.05, C["post"])
    m.sphere(-0.85, 3.22, 0, 0.2, C["bulb"], seg=8, rings=6)
    write(PROPS + "/Lamp", {"name": "Lamp", "components": [renderer(write_mesh("Lamp", m))]})


def bench():
    m = MeshData()
    m.box(-0.25, 0.45, -0.9, 0.25, 0.55, 0.9, C["wood"])
    m.box(0.2, 0.55, -0.9, 0.3, 1.0, 0.9, C["wood"])
    for z in (-0.75, 0.75):
        m.box(-0.22, WALK_TOP, z - 0.05, 0.22, 0.45, z + 0.05, C["post"])
        m.box(0.2, 0.45, z - 0.05, 0.3, 0.55, z + 0.05, C["post"])
    write(PROPS + "/Bench", {"name": "Bench", "components": [renderer(write_mesh("Bench", m))]})


def tree():
    m = MeshData()
    m.box(-0.45, WALK_TOP, -0.45, 0.45, WALK_TOP + 0.3, 0.45, C["planter"])
    m.cylinder(0, 0, WALK_TOP + 0.3, 1.8, 0.13, C["trunk"], seg=7)
    m.sphere(0, 2.4, 0, 0.95, C["leaf"], seg=9, rings=6)
    m.sphere(0.45, 2.0, 0.35, 0.6, C["leaf2"], seg=8, rings=5)
    m.sphere(-0.4, 2.1, -0.4, 0.55, C["leaf2"], seg=8, rings=5)
    write(PROPS + "/Tree", {"name": "Tree", "components": [renderer(write_mesh("Tree", m))]})


def planter():
    m = MeshData()
    m.box(-0.35, WALK_TOP, -0.8, 0.35, WALK_TOP + 0.45, 0.8, C["planter"])
    m.box(-0.3, WALK_TOP + 0.45, -0.75, 0.3, WALK_TOP + 0.55, 0.75, C["leaf2"])
    for k, z in enumerate((-0.55, -0.2, 0.15, 0.5)):
        m.sphere(0.05 * (k % 2), WALK_TOP + 0.68, z, 0.14, C["flowerR"] if k % 2 == 0 else C["flowerY"], seg=6, rings=4)
    write(PROPS + "/Planter", {"name": "Planter", "components": [renderer(write_mesh("Planter", m))]})


def hydrant():
    m = MeshData()
    m.cylinder(0, 0, WALK_TOP, 0.6, 0.14, C["hydrant"], seg=8)
    m.sphere(0, 0.62, 0, 0.15, C["hydrant"], seg=8, rings=4)
    m.cylinder(0, 0, -0.1, 0.1, 0.06, C["hydrant"], seg=6, axis="x")
    write(PROPS + "/Hydrant", {"name": "Hydrant", "components": [renderer(write_mesh("Hydrant", m))]})


def barrier():
    """A road barrier across 2.4 units: two striped planks on two legs."""
    m = MeshData()
    for x in (-1.05, 1.05):
        m.box(x - 0.06, 0, -0.25, x + 0.06, 1.0, 0.25, C["darkMetal"])
        m.box(x - 0.15, 0, -0.3, x + 0.15, 0.06, 0.3, C["darkMetal"])
    for y0 in (0.45, 0.8):
        for k in range(6):
            col = C["red"] if k % 2 == 0 else C["white"]
            m.box(-1.2 + k * 0.4, y0, -0.06, -0.8 + k * 0.4, y0 + 0.22, 0.06, col)
    m.sphere(-1.05, 1.08, 0, 0.09, C["orange"], seg=6, rings=4)
    m.sphere(1.05, 1.08, 0, 0.09, C["orange"], seg=6, rings=4)
    write(PROPS + "/Barrier", {"name": "Barrier", "tag": "Barrier", "layer": "Obstacle",
                               "components": [{"type": "BoxCollider", "size": [2.4, 1.1, 0.5], "center": [0, 0.55, 0]},
                                              renderer(write_mesh("Barrier", m)),
                                              # Hit once, it tips over away from the thief and stops blocking.
                                              {"type": "Knockdown", "fallSeconds": 0.4, "tipAngle": 90,
                                               "pivotDistance": 0.3}]})


def spikes():
    """A strip of steel spikes on a red and white base, 2 wide and 0.8 deep."""
    m = MeshData()
    for k in range(8):
        col = C["red"] if k % 2 == 0 else C["white"]
        m.box(-1.0 + k * 0.25, STREET_TOP, -0.4, -0.75 + k * 0.25, 0.08, 0.4, col)
    for row, z in enumerate((-0.2, 0.2)):
        for k in range(5):
            x = -0.8 + k * 0.4 + (0.2 if row else 0)
            if x > 0.95:
                continue
            m.pyramid(x, z, 0.08, 0.3, 0.3, 0.55, C["metal"])
    write(PROPS + "/Spikes", {"name": "Spikes", "tag": "Trap", "layer": "Obstacle",
                              "components": [{"type": "BoxCollider", "size": [2.0, 0.6, 0.8], "center": [0, 0.3, 0]},
                                             renderer(write_mesh("Spikes", m))]})


def saw():
    """A saw blade standing across the lane, half out of a striped housing, teeth up."""
    m = MeshData()
    for k in range(8):
        col = C["red"] if k % 2 == 0 else C["white"]
        m.box(-1.2 + k * 0.3, STREET_TOP, -0.22, -0.9 + k * 0.3, 0.14, 0.22, col)
    m.cylinder(0, 0.25, -0.05, 0.05, 0.85, C["metal"], seg=20, axis="z")
    m.cylinder(0, 0.25, -0.07, 0.07, 0.55, C["darkMetal"], seg=16, axis="z")
    m.cylinder(0, 0.25, -0.09, 0.09, 0.2, C["red"], seg=10, axis="z")
    for k in range(20):
        a = 2 * math.pi * (k + 0.5) / 20
        x, y = 0.92 * math.sin(a), 0.25 + 0.92 * math.cos(a)
        if y < 0.14:
            continue
        m.cbox(x, y, 0, 0.16, 0.16, 0.06, C["darkMetal"])
    write(PROPS + "/Saw", {"name": "Saw", "tag": "Trap", "layer": "Obstacle",
                           "components": [{"type": "BoxCollider", "size": [2.0, 1.2, 0.45], "center": [0, 0.6, 0]},
                                          renderer(write_mesh("Saw", m))]})


def cone():
    m = MeshData()
    m.box(-0.25, WALK_TOP, -0.25, 0.25, WALK_TOP + 0.06, 0.25, C["orange"])
    m.pyramid(0, 0, WALK_TOP + 0.06, 0.32, 0.32, 0.7, C["orange"])
    m.box(-0.11, 0.38, -0.11, 0.11, 0.46, 0.11, C["white"])
    write(PROPS + "/Cone", {"name": "Cone", "components": [renderer(write_mesh("Cone", m))]})


def oil():
    write(PROPS + "/Oil", {"name": "Oil", "tag": "Oil", "layer": "Trigger",
                           "components": [{"type": "BoxCollider", "isTrigger": True, "size": [2.4, 0.6, 2.4], "center": [0, 0.3, 0]}],
                           "children": [{"name": "Slick", "position": [0, 0.012, 0], "rotation": [90, 0, 0], "scale": [1.0, 1.0, 1.0],
                                         "components": [{"type": "SpriteRenderer", "sprite": "Sprites/Oil", "sortingOrder": -1}]}]})


def finish():
    m = MeshData()
    # Checkered strip across the street and sidewalks.
    for row in range(2):
        for k in range(28):
            col = C["black"] if (k + row) % 2 == 0 else C["white"]
            x0 = -7 + k * 0.5
            top = WALK_TOP + 0.01 if abs(x0 + 0.25) > CURB else STREET_TOP + 0.012
            m.box(x0, top - 0.01, -0.5 + row * 0.5, x0 + 0.5, top, row * 0.5, col, skip=("-y", "+x", "-x", "+z", "-z"))
    # The arch: two posts and a banner with a checkered rim.
    for x in (-4.6, 4.6):
        m.cylinder(x, 0, WALK_TOP, 4.6, 0.16, C["white"], seg=10)
        m.cylinder(x, 0, WALK_TOP, 0.5, 0.28, C["red"], seg=10)
    m.box(-4.8, 3.7, -0.12, 4.8, 4.6, 0.12, C["red"])
    for row, y in enumerate((3.55, 4.6)):
        for k in range(24):
            col = C["black"] if (k + row) % 2 == 0 else C["white"]
            m.box(-4.8 + k * 0.4, y, -0.13, -4.4 + k * 0.4, y + 0.15, 0.13, col)
    write(PROPS + "/FinishLine", {
        "name": "FinishLine", "tag": "FinishLine", "layer": "Trigger",
        "components": [{"type": "BoxCollider", "isTrigger": True, "size": [9.0, 3.0, 0.6], "center": [0, 1.5, 0]}],
        "children": [
            {"name": "Arch", "tag": "Untagged", "components": [renderer(write_mesh("FinishLine", m))]},
            {"name": "Label", "position": [0, 4.12, -0.14],
             "components": [{"type": "TextMesh", "text": "FINISH", "fontSize": 0.75, "color": [1, 1, 1, 1]}]},
        ]})


def canal(length):
    """Water far below a bridge, and stone walls where the street ends on each side of it."""
    name = "CanalWater%d" % int(round(length))
    m = MeshData()
    m.box(-40, -6.2, 0, 40, -6.0, length, C["water"])
    write(PROPS + "/" + name, {"name": name, "components": [
        {"type": "MeshRenderer", "mesh": write_mesh(name, m), "materials": [MATS + "/Water"], "castShadows": False}]})
    w = MeshData()
    # Under the street the wall stays below the asphalt, beside it it rises to the pavement.
    for x0, x1, top in ((-40, -CURB, WALK_TOP), (-CURB, CURB, STREET_TOP - 0.5), (CURB, 40, WALK_TOP)):
        w.box(x0, -6.0, -0.6, x1, top, 0.0, C["stone"])
    for k in range(40):
        x0 = -40 + k * 2
        if -CURB - 1 < x0 < CURB:
            continue
        w.box(x0, WALK_TOP - 0.2, -0.65, x0 + 1, WALK_TOP, -0.6, C["stoneDark"])
    write(PROPS + "/CanalWall", {"name": "CanalWall", "components": [renderer(write_mesh("CanalWall", w), shadows=False)]})
    return name


def pit(side, length):
    """The hole beside a broken edge: a dirt wall under the edge and a dark floor far down."""
    name = "Pit%s%d" % ("L" if side < 0 else "R", int(round(length)))
    m = MeshData()
    x0, x1 = (-8, 0) if side < 0 else (0, 8)
    m.box(x0, -4.2, 0, x1, -4.0, length, C["dirt"])
    wx = 0.0
    m.box(wx - 0.05, -4, 0, wx + 0.05, STREET_TOP - 0.5, length, C["dirt"])
    write(PROPS + "/" + name, {"name": name, "components": [renderer(write_mesh(name, m), shadows=False)]})
    return name



# --- blades and the props they cut ----------------------------------------------------------
BLADE_REACH = 6.3   # the blade travels from -reach to +reach across street and pavements
BLADE_SECONDS = 2.2  # one way
BLADE_WAKE = 14.0    # the thief this far before the track sets it moving
DISC_R = 0.62
DISC_Y = 0.34        # the disc's hub: its lower part runs in the slot under the street


def saw_blade():
    """A spinning disc that shuttles across the street in a slot, cutting the props at its ends.
    Its carriage faces the far end (the blade runs forward, its right axis along the street)."""
    rail = MeshData()
    # The slot across the street and the pavements, with striped housings at both ends.
    rail.box(-BLADE_REACH - 0.8, STREET_TOP - 0.02, -0.12, BLADE_REACH + 0.8, STREET_TOP + 0.004, 0.12, C["black"],
             skip=("-y",))
    for x in (-HALF, HALF):
        rail.box(x - 0.05, STREET_TOP, -0.22, x + 0.05, STREET_TOP + 0.012, 0.22, C["yellowLine"], skip=FLAT)
    for side in (-1, 1):
        x0 = side * (BLADE_REACH + 0.2)
        for k in range(4):
            col = C["red"] if k % 2 == 0 else C["white"]
            xa = x0 + side * k * 0.25
            rail.box(min(xa, xa + side * 0.25), WALK_TOP, -0.3, max(xa, xa + side * 0.25), WALK_TOP + 0.5, 0.3, col)
    disc = MeshData()
    # The disc in the carriage's own space: its axle along x, turning in the y-z plane.
    disc.cylinder(0, 0, -0.04, 0.04, DISC_R, C["metal"], seg=24, axis="x")
    disc.cylinder(0, 0, -0.06, 0.06, DISC_R * 0.6, C["darkMetal"], seg=18, axis="x")
    disc.cylinder(0, 0, -0.09, 0.09, 0.16, C["red"], seg=10, axis="x")
    for k in range(16):
        a = 2 * math.pi * k / 16
        disc.cbox(0, (DISC_R + 0.05) * math.cos(a), (DISC_R + 0.05) * math.sin(a), 0.05, 0.14, 0.14, C["darkMetal"])
    carriage = {
        "name": "Carriage", "position": [-BLADE_REACH, 0, 0], "rotation": [0, 90, 0], "layer": "Trigger",
        "components": [
            {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
            {"type": "BoxCollider", "isTrigger": True, "size": [0.3, 1.4, 2 * DISC_R + 0.1],
             "center": [0, DISC_Y + 0.1, 0]},
            {"type": "Slicer"},
        ],
        "children": [
            {"name": "Edge", "tag": "Trap", "layer": "Obstacle",
             "components": [{"type": "BoxCollider", "size": [0.16, DISC_R + 0.3, 2 * DISC_R],
                             "center": [0, DISC_Y + 0.1, 0]}]},
            {"name": "Disc", "position": [0, DISC_Y, 0],
             "components": [renderer(write_mesh("SawDisc", disc)),
                            {"type": "Rotate", "speed": 1, "eulerAngles": [-540, 0, 0]}]},
        ],
    }
    write(PROPS + "/SawBlade", {
        "name": "SawBlade",
        "components": [renderer(write_mesh("SawRail", rail), shadows=False),
                       {"type": "BladeShuttle", "blade": "Carriage", "travel": [2 * BLADE_REACH, 0, 0],
                        "seconds": BLADE_SECONDS, "wakeDistance": BLADE_WAKE}],
        "children": [carriage]})


def sliceable(name, mesh, size, center, inside):
    """A prop the blades cut: a solid box around it, and the colour of its inside for the cut."""
    write(PROPS + "/" + name, {"name": name, "components": [
        renderer(write_mesh(name, mesh)),
        {"type": "BoxCollider", "size": size, "center": center},
        {"type": "Sliceable", "capColor": inside}]})


def cut_props():
    b = WALK_TOP
    crate = MeshData()
    crate.box(-0.4, b, -0.4, 0.4, b + 0.8, 0.4, C["wood"])
    for y in (b + 0.06, b + 0.74):
        crate.box(-0.42, y - 0.06, -0.42, 0.42, y + 0.06, 0.42, hexc("A8672F"))
    for s in (-1, 1):
        crate.box(-0.42, b, s * 0.42 - 0.02, -0.34, b + 0.8, s * 0.42 + 0.02, hexc("A8672F"))
        crate.box(0.34, b, s * 0.42 - 0.02, 0.42, b + 0.8, s * 0.42 + 0.02, hexc("A8672F"))
    sliceable("Crate", crate, [0.84, 0.8, 0.84], [0, b + 0.4, 0], hexc("F3D29B"))

    barrel = MeshData()
    barrel.cylinder(0, 0, b, b + 0.95, 0.36, hexc("3A86FF"), seg=14)
    for y in (b + 0.15, b + 0.78):
        barrel.cylinder(0, 0, y, y + 0.06, 0.375, C["darkMetal"], seg=14)
    barrel.cylinder(0, 0, b + 0.95, b + 0.97, 0.3, hexc("2A6ACF"), seg=14)
    sliceable("Barrel", barrel, [0.74, 0.97, 0.74], [0, b + 0.485, 0], hexc("D9F1FF"))

    stand = MeshData()
    stand.box(-0.55, b + 0.45, -0.35, 0.55, b + 0.55, 0.35, C["wood"])
    for x in (-0.5, 0.5):
        for z in (-0.3, 0.3):
            stand.box(x - 0.04, b, z - 0.04, x + 0.04, b + 0.45, z + 0.04, hexc("A8672F"))
    fruit = [C["orange"], C["red"], hexc("9BE15D"), C["flowerY"]]
    for k in range(8):
        x, z = -0.4 + (k % 4) * 0.27, -0.13 + (k // 4) * 0.26
        stand.sphere(x, b + 0.66, z, 0.12, fruit[(k + k // 4) % 4], seg=8, rings=5)
    stand.sphere(-0.13, b + 0.86, 0.0, 0.12, C["orange"], seg=8, rings=5)
    stand.sphere(0.14, b + 0.86, 0.0, 0.12, C["red"], seg=8, rings=5)
    sliceable("FruitStand", stand, [1.1, 1.0, 0.7], [0, b + 0.5, 0], hexc("FFB347"))

    bin_ = MeshData()
    bin_.cylinder(0, 0, b, b + 0.85, 0.3, hexc("2E9E5B"), seg=12)
    bin_.cylinder(0, 0, b + 0.85, b + 0.93, 0.33, hexc("237A46"), seg=12)
    bin_.box(-0.08, b + 0.93, -0.03, 0.08, b + 0.99, 0.03, hexc("237A46"))
    sliceable("Bin", bin_, [0.66, 0.99, 0.66], [0, b + 0.5, 0], hexc("4A4F57"))

    box = MeshData()
    box.box(-0.5, b, -0.25, 0.5, b + 0.4, 0.25, hexc("B4573A"))
    box.box(-0.46, b + 0.4, -0.21, 0.46, b + 0.43, 0.21, C["dirt"], skip=("-y",))
    for k in range(5):
        x = -0.36 + k * 0.18
        box.cylinder(x, 0, b + 0.43, b + 0.6, 0.015, C["leaf2"], seg=4)
        box.sphere(x, b + 0.64, 0, 0.08, (C["flowerR"], C["flowerY"], C["white"])[k % 3], seg=6, rings=4)
    sliceable("FlowerBox", box, [1.0, 0.7, 0.5], [0, b + 0.35, 0], hexc("6B4A2E"))


# Which props stand at the ends of each blade's track, by level: (near end, far end, far end).
CUT_PROPS = {2: ("Crate", "Barrel", "FruitStand"), 3: ("FlowerBox", "Crate", "Bin"),
             4: ("Barrel", "FruitStand", "Crate"), 5: ("Bin", "FlowerBox", "Barrel")}


def blade_children(number, index, z, name):
    """A blade across the street at z, and the props at the ends of its track. The blade parks
    at one end (alternating from blade to blade) and is turned there to run toward the other."""
    side = -1 if index % 2 == 0 else 1
    kinds = CUT_PROPS.get(number, CUT_PROPS[2])
    out = [child("SawBlade", name("SawBlade"), [0, 0, z], None if side < 0 else [0, 180, 0])]
    out.append(child(kinds[0], name(kinds[0]), [side * 4.9, 0, z]))
    out.append(child(kinds[1], name(kinds[1]), [-side * 4.75, 0, z]))
    out.append(child(kinds[2], name(kinds[2]), [-side * 5.85, 0, z]))
    return out


# --- the hexagon floor ------------------------------------------------------------------------
HEX_FIELD = 10       # tiles a row and rows
HEX_SIZE = 1.0       # a tile is 0.866 across its flats and 1.0 point to point
HEX_ROW = 0.75 * HEX_SIZE
HEX_LIP = 0.25       # asphalt left at each end of the gap
HEX_TOP = STREET_TOP + 0.01  # a hair above the street, so the tips over the lips do not flicker


def hex_tile():
    """A tile of the hexagon floor: a solid cell of the offset grid (so that no gap between tiles
    lets the thief through) and a touch volume just above its top, a little wider than the cell:
    whatever tile holds the thief up also feels his feet."""
    write(PROPS + "/HexTile", {
        "name": "HexTile", "tag": "Platform", "layer": "Ground",
        "components": [
            {"type": "MeshRenderer", "mesh": "Meshes/Hexagon",
             "materials": ["Materials/Props/HexagonBase", "Materials/Props/HexagonOutline"]},
            {"type": "HexagonController"},
            {"type": "BoxCollider", "size": [0.866, 1, 0.75]},
        ],
        "children": [
            {"name": "InnerSize", "scale": [0.866, 1, 0.75],
             "components": [{"type": "MeshRenderer", "enabled": False, "mesh": "Meshes/Cube"}]},
            {"name": "Touch", "layer": "Trigger",
             "components": [{"type": "BoxCollider", "isTrigger": True, "size": [0.9, 0.6, 0.8], "center": [0, 0.8, 0]},
                            {"type": "HexagonTouch"}]},
        ]})


def hex_gap(length):
    """Where the hexagon floor lies: pavements on both sides, an asphalt lip at each end, and a
    deep pit under the tiles."""
    name = "HexGap%d" % int(round(length))
    m = MeshData()
    comps = []
    for z0, z1 in ((0, HEX_LIP), (length - HEX_LIP, length)):
        m.box(-CURB, STREET_TOP - 0.5, z0, CURB, STREET_TOP, z1, C["asphalt"])
        comps.append({"type": "BoxCollider", "size": [2 * CURB, 0.5, z1 - z0],
                      "center": [0, STREET_TOP - 0.25, (z0 + z1) / 2]})
    m.box(-CURB, -8.2, 0, CURB, -8.0, length, C["black"])
    for x in (-CURB, CURB):
        m.box(x - 0.05, -8, HEX_LIP, x + 0.05, STREET_TOP - 0.5, length - HEX_LIP, C["dirt"])
    for z in (HEX_LIP, length - HEX_LIP):
        m.box(-CURB, -8, z - 0.05, CURB, STREET_TOP - 0.5, z + 0.05, C["dirt"])
    for side in (-1, 1):
        sidewalk(m, comps, side, side * CURB, length)
    write(PROPS + "/" + name, {"name": name, "tag": "Platform", "layer": "Ground",
                               "components": comps + [renderer(write_mesh(name, m, GROUND_TILE), shadows=False,
                                                               material="StreetSurface")]})
    return name


def hex_field(z0, z1):
    """The field over a gap from z0 to z1. Its rows are offset by half a tile, so it is shifted a
    quarter tile left to cover the street's whole width on every row."""
    return {"name": "HexFloor", "position": [-0.866 * HEX_SIZE / 4, HEX_TOP, (z0 + z1) / 2], "components": [
        {"type": "HexagonField", "hexagonPrefab": PROPS + "/HexTile", "fieldSize": HEX_FIELD,
         "hexagonSize": HEX_SIZE, "hexagonHeight": 0.5, "hexagonPadding": 0,
         "baseColor": [0.37, 0.78, 0.95, 1], "outlineColor": [0.18, 0.44, 0.62, 1],
         "touchedColor": [1.0, 0.45, 0.3, 1], "hexagonDecayTime": 0.5, "isRegenerating": True, "regenTime": 3},
        {"type": "HexagonStretch"}]}


# --- decorations: coins over the finish, pinwheels in the planters -----------------------------
COIN_ROW = (-3.0, -1.5, 0.0, 1.5, 3.0)  # x of the coins spinning over the finish banner
COIN_Y = 5.3


def decorations():
    coin = MeshData()
    # Standing up, face toward the street; the animation turns it about y and bobs it.
    coin.cylinder(0, 0, -0.05, 0.05, 0.42, hexc("F5B700"), seg=20, axis="z")
    coin.cylinder(0, 0, -0.07, 0.07, 0.3, hexc("FFD84A"), seg=16, axis="z")
    coin.box(-0.05, -0.17, -0.08, 0.05, 0.17, 0.08, hexc("E09A00"))
    write(PROPS + "/FinishCoin", {
        "name": "FinishCoin",
        "components": [{"type": "Animator", "controller": "Animations/Coin"}, {"type": "CoinAnimationController"}],
        "children": [{"name": "Spin", "components": [renderer(write_mesh("FinishCoin", coin))]}]})

    wheel = MeshData()
    # Four bright vanes in the x-y plane, turning about z toward the street.
    for k, col in enumerate((C["flowerR"], C["flowerY"], hexc("3A86FF"), hexc("9BE15D"))):
        a = k * math.pi / 2
        ca, sa = math.cos(a), math.sin(a)
        tip = [0.32 * ca, 0.32 * sa, 0]
        side = [0.32 * ca - 0.16 * sa, 0.32 * sa + 0.16 * ca, 0]
        for z, n in ((-0.01, [0, 0, -1]), (0.01, [0, 0, 1])):
            wheel.tri([0, 0, z], [tip[0], tip[1], z], [side[0], side[1], z], n, col)
    wheel.cylinder(0, 0, -0.03, 0.03, 0.04, C["white"], seg=8, axis="z")
    pole = MeshData()
    pole.cylinder(0, 0, WALK_TOP + 0.4, 1.45, 0.02, C["darkMetal"], seg=6)
    write(PROPS + "/Pinwheel", {
        "name": "Pinwheel", "components": [renderer(write_mesh("PinwheelPole", pole))],
        "children": [{"name": "Wheel", "position": [0, 1.45, -0.04],
                      "components": [renderer(write_mesh("Pinwheel", wheel)),
                                     {"type": "Rotate", "speed": 1, "eulerAngles": [0, 0, -220]}]}]})


def finish_coins(finish_z):
    return [child("FinishCoin", "FinishCoin%d" % (k + 1), [x, COIN_Y, finish_z]) for k, x in enumerate(COIN_ROW)]


# --- levels ---------------------------------------------------------------------------------
# finish: z of the finish line. bridge: (z0, z1, half width) with water on both sides.
# broken: (side, z0, z1, edge x) where one side's sidewalk and street edge are gone.
# hex: (z0, z1) where a hexagon floor lies over a pit (8 long: the field and two lips).
# hazards: (kind, x, z) with kind one of Oil, Barrier, Spikes, Saw.
LEVELS = {
    1: {"finish": 60, "hazards": [("Oil", -2.0, 24), ("Barrier", 2.0, 36), ("Spikes", -2.4, 47)]},
    2: {"finish": 75, "hex": (64, 72), "hazards": [("Oil", 1.8, 20), ("Barrier", -2.2, 30), ("Spikes", 2.2, 39), ("Oil", -1.6, 47),
                                  ("Saw", 0.0, 55), ("Barrier", 2.4, 62)]},
    3: {"finish": 90, "bridge": (40, 54, 3.4),
        "hazards": [("Barrier", 2.0, 18), ("Oil", -2.0, 25), ("Spikes", 0.0, 32), ("Oil", 1.2, 47),
                    ("Barrier", -2.2, 63), ("Saw", 2.4, 70), ("Oil", -1.0, 76)]},
    4: {"finish": 105, "broken": [(1, 44, 54, 3.35), (-1, 74, 84, -3.35)], "hex": (56, 64),
        "hazards": [("Oil", -1.5, 16), ("Spikes", 2.0, 22), ("Barrier", -2.0, 30), ("Saw", -0.6, 38),
                    ("Oil", 1.8, 49), ("Barrier", -2.0, 52), ("Spikes", -2.2, 69), ("Oil", 0.0, 79),
                    ("Saw", 2.6, 88), ("Barrier", -2.4, 94)]},
    5: {"finish": 120, "bridge": (34, 48, 3.35), "broken": [(-1, 86, 97, -3.35)],
        "hazards": [("Barrier", 2.2, 14), ("Oil", -2.0, 19), ("Spikes", 0.4, 25), ("Saw", 2.6, 30),
                    ("Oil", 1.6, 41), ("Barrier", -2.2, 54), ("Spikes", 2.2, 60), ("Oil", -0.8, 66),
                    ("Saw", -2.6, 72), ("Barrier", 1.8, 78), ("Oil", 1.4, 91), ("Spikes", -0.4, 103),
                    ("Barrier", -2.4, 110)]},
}
START_Z = -20
TAIL = 40  # street after the finish line: the win run goes 30 units


def child(prefab, name, pos, rot=None):
    c = {"prefab": PROPS + "/" + prefab, "name": name, "position": [round(v, 3) for v in pos]}
    if rot:
        c["rotation"] = rot
    return c


def level(number, spec):
    finish_z = spec["finish"]
    end_z = finish_z + TAIL
    bridge = spec.get("bridge")
    broken = spec.get("broken", [])
    hexgap = spec.get("hex")
    saws = [hz for kind, _, hz in spec["hazards"] if kind == "Saw"]
    children = []
    counts = {}

    def name(base):
        counts[base] = counts.get(base, 0) + 1
        return "%s%d" % (base, counts[base])

    def special_at(z0, z1):
        if hexgap and z0 < hexgap[1] and z1 > hexgap[0]:
            return "hex"
        if bridge and z0 < bridge[1] and z1 > bridge[0]:
            return "bridge"
        for b in broken:
            if z0 < b[2] and z1 > b[1]:
                return b
        return None

    # The street: the bridge and broken edges in one piece each, the rest in pieces of at most 10.
    marks = sorted({START_Z, end_z} | ({bridge[0], bridge[1]} if bridge else set()) |
                   {v for b in broken for v in (b[1], b[2])} | (set(hexgap) if hexgap else set()))
    for z0, z1 in zip(marks, marks[1:]):
        kind = special_at(z0, z1)
        length = z1 - z0
        if kind == "hex":
            children.append(child(hex_gap(length), name("Street"), [0, 0, z0]))
            children.append(hex_field(z0, z1))
        elif kind == "bridge":
            seg = "Bridge%d_%d" % (int(round(length)), int(round(bridge[2] * 100)))
            street_segment(seg, length, (-bridge[2], False), (bridge[2], False))
            children.append(child(seg, name("Street"), [0, 0, z0]))
        elif kind:
            side, _, _, edge = kind
            seg = "Broken%s%d" % ("L" if side < 0 else "R", int(round(length)))
            if side < 0:
                street_segment(seg, length, (edge, False), (HALF, True))
            else:
                street_segment(seg, length, (-HALF, True), (edge, False))
            children.append(child(seg, name("Street"), [0, 0, z0]))
            children.append(child(pit(side, length), name("Pit"), [edge, 0, z0]))
            for cz in (z0 - 0.5, z1 + 0.5):
                children.append(child("Cone", name("Cone"), [edge - side * 0.35, 0, cz]))
        else:
            zz = z0
            while zz < z1:
                piece = min(10, z1 - zz)
                seg = "Street%d" % piece
                street_segment(seg, piece)
                children.append(child(seg, name("Street"), [0, 0, zz]))
                zz += piece

    if bridge:
        children.append(child(canal(bridge[1] - bridge[0] + 1.2), "Water", [0, 0, bridge[0] - 0.6]))
        children.append(child("CanalWall", "WallNear", [0, 0, bridge[0]]))
        children.append(child("CanalWall", "WallFar", [0, 0, bridge[1]], [0, 180, 0]))

    def blocked(z0, z1):
        """No houses or sidewalk props over the water or a broken edge on that side."""
        out = set()
        if bridge and z0 < bridge[1] + 1 and z1 > bridge[0] - 1:
            out |= {-1, 1}
        for b in broken:
            if z0 < b[2] + 1 and z1 > b[1] - 1:
                out.add(b[0])
        # Nothing stands in a blade's way but the props it cuts.
        if any(z0 < hz + 1.2 and z1 > hz - 1.2 for hz in saws):
            out |= {-1, 1}
        return out

    # Houses on both sides, facing the street.
    zc = START_Z + 3
    k = number
    while zc < end_z:
        for side in (-1, 1):
            if side in blocked(zc - 3, zc + 3):
                continue
            idx = (k * 7 + (3 if side > 0 else 0) + int(zc)) % len(HOUSES)
            rot = [0, 180, 0] if side < 0 else None
            children.append(child("House%d" % (idx + 1), name("House"), [side * 9.1, WALK_TOP, zc], rot))
            k += 1
        zc += 6.2
    # Sidewalk furniture: lamps near the curb, trees and benches and planters between them.
    zc = START_Z + 4
    step = 0
    while zc < end_z - 2:
        for side in (-1, 1):
            if side in blocked(zc - 1, zc + 1):
                continue
            rot = [0, 180, 0] if side < 0 else None
            choice = (step + (1 if side > 0 else 0) + number) % 4
            if choice == 0:
                children.append(child("Lamp", name("Lamp"), [side * 4.55, 0, zc], rot))
            elif choice == 1:
                children.append(child("Tree", name("Tree"), [side * 5.6, 0, zc]))
            elif choice == 2:
                children.append(child("Bench", name("Bench"), [side * 6.3, 0, zc], rot))
            else:
                children.append(child("Planter" if (step + number) % 3 else "Hydrant",
                                      name("Planter"), [side * 5.2, 0, zc]))
                if (step + number) % 3 and step % 2 == 0:
                    children.append(child("Pinwheel", name("Pinwheel"), [side * 5.2, 0, zc - 0.5]))
        zc += 5.0
        step += 1

    blades = 0
    for kind, x, hz in spec["hazards"]:
        if kind == "Saw":
            children += blade_children(number, blades, hz, name)
            blades += 1
        else:
            children.append(child(kind, name(kind), [x, 0, hz]))
    children.append(child("FinishLine", "FinishLine", [0, 0, finish_z]))
    children += finish_coins(finish_z)

    write("Prefabs/Levels/Level%d" % number, {"name": "Level%d" % number, "children": children}, compact_children=True)


def main():
    materials()
    for i in range(len(HOUSES)):
        house(i)
    lamp(), bench(), tree(), planter(), hydrant(), barrier(), spikes(), saw(), cone(), oil(), finish()
    saw_blade(), cut_props(), hex_tile(), decorations()
    for n, spec in LEVELS.items():
        level(n, spec)


if __name__ == "__main__":
    main()
