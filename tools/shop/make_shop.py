#!/usr/bin/env python3
"""Writes the shop: the catalogue, the hats the thief wears and the skins of his suit.

  assets/Shop/ShopManager.json          the shop manager with its catalogue, in display order
  assets/Shop/Meshes/*.json              the low-poly pieces hats are built from
  assets/Shop/Materials/*.json           hat colours and skin materials
  assets/Prefabs/Shop/Hats/<Hat>.json    a hat: pieces placed on "HatPlace" (origin at the crown
                                         of the head, y up, the face toward +z)
  assets/Prefabs/Shop/Skins/<Skin>.json  a skin: a skinned renderer whose material becomes the
                                         thief's body (his body is his suit)

Deterministic: everything is written from the tables below. The icons are rendered from these
models by tools/shop/render_icons.sh.

Run from the repository root:  python3 tools/shop/make_shop.py
"""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
ASSETS = os.path.join(ROOT, "assets")
LEGENDARY, EPIC, RARE, COMMON = 0, 1, 2, 3
SHOP, REWARDED, EXTERNAL = 0, 1, 2


def write(rel, data):
    path = os.path.join(ASSETS, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=2)
        f.write("\n")


def cone(segments=12):
    """A cone of radius 0.5 and height 1 around its centre, apex up, flat-shaded."""
    pos, idx = [], []
    ring = [(0.5 * math.sin(2 * math.pi * s / segments), 0.5 * math.cos(2 * math.pi * s / segments))
            for s in range(segments)]
    for s in range(segments):
        (x0, z0), (x1, z1) = ring[s], ring[(s + 1) % segments]
        base = len(pos)
        pos += [[x0, -0.5, z0], [x1, -0.5, z1], [0, 0.5, 0]]
        idx += [base, base + 1, base + 2]
        base = len(pos)
        pos += [[x1, -0.5, z1], [x0, -0.5, z0], [0, -0.5, 0]]
        idx += [base, base + 1, base + 2]
    return {"positions": [[round(v, 5) for v in p] for p in pos], "indices": idx}


def meshes():
    write("Shop/Meshes/Cylinder.json", {"primitive": "Cylinder", "radius": 0.5, "height": 1, "segments": 14})
    write("Shop/Meshes/Sphere.json", {"primitive": "Sphere", "radius": 0.5, "segments": 14, "rings": 10})
    write("Shop/Meshes/Cube.json", {"primitive": "Cube", "size": [1, 1, 1]})
    write("Shop/Meshes/Cone.json", cone())


MATERIALS = {}


def material(colour):
    name = "Hat" + colour.lstrip("#")
    if name not in MATERIALS:
        MATERIALS[name] = {"shader": "Lit", "color": colour}
    return "Shop/Materials/" + name


def piece(name, mesh, colour, position, scale, rotation=(0, 0, 0)):
    node = {"name": name, "position": list(position), "scale": list(scale),
            "components": [{"type": "MeshRenderer", "mesh": "Shop/Meshes/" + mesh, "materials": [material(colour)]}]}
    if any(rotation):
        node["rotation"] = list(rotation)
    return node


# Head: about 0.24 wide and 0.28 tall; the crown (y = 0) is the top of it. A hat sits a little
# down over the skull so that no hair shows through the rim.
def beanie(main, band, bobble=None):
    parts = [piece("Dome", "Sphere", main, (0, -0.035, -0.005), (0.285, 0.21, 0.3)),
             piece("Band", "Cylinder", band, (0, -0.07, -0.005), (0.29, 0.06, 0.305))]
    if bobble:
        parts.append(piece("Bobble", "Sphere", bobble, (0, 0.085, -0.005), (0.1, 0.1, 0.1)))
    return parts


def flat_cap(main, peak):
    return [piece("Crown", "Sphere", main, (0, -0.03, -0.01), (0.29, 0.15, 0.31)),
            piece("Peak", "Cylinder", peak, (0, -0.05, 0.12), (0.22, 0.02, 0.16))]


def party_hat(main, stripe, bobble):
    return [piece("Cone", "Cone", main, (0, 0.09, 0), (0.22, 0.26, 0.22), (-8, 0, 0)),
            piece("Stripe", "Cylinder", stripe, (0, 0.01, 0.005), (0.21, 0.03, 0.21), (-8, 0, 0)),
            piece("Bobble", "Sphere", bobble, (0, 0.225, 0.03), (0.07, 0.07, 0.07))]


def bowler(main, band):
    return [piece("Crown", "Sphere", main, (0, 0.0, 0), (0.27, 0.24, 0.29)),
            piece("Band", "Cylinder", band, (0, -0.03, 0), (0.275, 0.035, 0.295)),
            piece("Brim", "Cylinder", main, (0, -0.055, 0), (0.38, 0.015, 0.4))]


def cowboy(main, band):
    return [piece("Crown", "Cylinder", main, (0, 0.02, 0), (0.24, 0.14, 0.27)),
            piece("Top", "Sphere", main, (0, 0.085, 0), (0.24, 0.05, 0.27)),
            piece("Band", "Cylinder", band, (0, -0.025, 0), (0.245, 0.03, 0.275)),
            piece("BrimLeft", "Cylinder", main, (-0.16, -0.04, 0), (0.2, 0.015, 0.38), (0, 0, 18)),
            piece("BrimRight", "Cylinder", main, (0.16, -0.04, 0), (0.2, 0.015, 0.38), (0, 0, -18)),
            piece("Brim", "Cylinder", main, (0, -0.055, 0), (0.3, 0.016, 0.44))]


def fedora(main, band):
    return [piece("Crown", "Cylinder", main, (0, 0.02, 0), (0.25, 0.15, 0.28)),
            piece("Dent", "Sphere", main, (0, 0.09, -0.01), (0.23, 0.05, 0.22)),
            piece("Band", "Cylinder", band, (0, -0.025, 0), (0.255, 0.04, 0.285)),
            piece("Brim", "Cylinder", main, (0, -0.05, 0.01), (0.42, 0.015, 0.44), (-6, 0, 0))]


def top_hat(main, band):
    return [piece("Crown", "Cylinder", main, (0, 0.1, 0), (0.25, 0.3, 0.27)),
            piece("Band", "Cylinder", band, (0, -0.02, 0), (0.255, 0.05, 0.275)),
            piece("Brim", "Cylinder", main, (0, -0.05, 0), (0.38, 0.018, 0.4))]


def helmet(main, stripe, visor):
    return [piece("Shell", "Sphere", main, (0, -0.04, -0.01), (0.31, 0.26, 0.33)),
            piece("Stripe", "Cube", stripe, (0, 0.085, -0.01), (0.05, 0.02, 0.3)),
            piece("Visor", "Cylinder", visor, (0, -0.09, 0.13), (0.26, 0.015, 0.12), (8, 0, 0))]


def crown(gold, gem):
    parts = [piece("Ring", "Cylinder", gold, (0, -0.02, 0), (0.27, 0.09, 0.29))]
    for i in range(6):
        a = 2 * math.pi * i / 6
        parts.append(piece("Point%d" % (i + 1), "Cone", gold,
                           (round(0.12 * math.sin(a), 4), 0.06, round(0.13 * math.cos(a), 4)), (0.07, 0.1, 0.07)))
        parts.append(piece("Gem%d" % (i + 1), "Sphere", gem,
                           (round(0.138 * math.sin(a), 4), -0.02, round(0.148 * math.cos(a), 4)), (0.035, 0.035, 0.035)))
    return parts


def viking(main, horn):
    return [piece("Shell", "Sphere", main, (0, -0.04, -0.005), (0.3, 0.25, 0.32)),
            piece("Rim", "Cylinder", "#8C6A3F", (0, -0.075, -0.005), (0.305, 0.035, 0.325)),
            piece("HornLeft", "Cone", horn, (-0.17, 0.02, 0), (0.07, 0.16, 0.07), (0, 0, 55)),
            piece("HornRight", "Cone", horn, (0.17, 0.02, 0), (0.07, 0.16, 0.07), (0, 0, -55))]


def wizard(main, band, star):
    return [piece("Cone", "Cone", main, (0, 0.14, -0.02), (0.28, 0.36, 0.28), (-12, 0, 0)),
            piece("Band", "Cylinder", band, (0, -0.03, 0), (0.29, 0.035, 0.3)),
            piece("Brim", "Cylinder", main, (0, -0.05, 0), (0.44, 0.014, 0.46)),
            piece("Star", "Sphere", star, (0, 0.06, 0.12), (0.05, 0.05, 0.03))]


# uid, name, quality, source, pieces. Hat 0 is the basic hat every thief starts with.
HATS = [
    (0, "Bare Beanie", COMMON, SHOP, beanie("#26262B", "#3A3A42")),
    (1, "Flat Cap", COMMON, SHOP, flat_cap("#7A5C3E", "#5E452E")),
    (2, "Beanie", RARE, SHOP, beanie("#E8483B", "#F4F1EA", "#F4F1EA")),
    (3, "Bowler", RARE, SHOP, bowler("#2B2622", "#8E2F2A")),
    (4, "Top Hat", EPIC, SHOP, top_hat("#1B1B22", "#C8323C")),
    (5, "Crown", LEGENDARY, SHOP, crown("#F2C230", "#D9243E")),
    (6, "Party Hat", COMMON, SHOP, party_hat("#3FB7E8", "#FFD23F", "#FF5FA2")),
    (7, "Cowboy Hat", RARE, SHOP, cowboy("#B07A45", "#4A2E1A")),
    (8, "Fedora", EPIC, SHOP, fedora("#4B5563", "#1F2937")),
    (9, "Racing Helmet", EPIC, SHOP, helmet("#F5F5F5", "#E63946", "#1D3557")),
    (10, "Viking Helmet", LEGENDARY, EXTERNAL, viking("#9AA3AD", "#F3E9D2")),
    (11, "Wizard Hat", LEGENDARY, SHOP, wizard("#4C2A85", "#F2C230", "#F2C230")),
]

# uid, name, quality, source, suit colour. Skin 0 is the thief's own dark suit.
SKINS = [
    (0, "Street Thief", COMMON, SHOP, "#2E3345"),
    (1, "Red Hoodie", COMMON, SHOP, "#D6403A"),
    (2, "Striped Shirt", RARE, SHOP, "#3C6FD8"),
    (3, "Night Suit", EPIC, SHOP, "#15151C"),
    (4, "Golden Jacket", LEGENDARY, SHOP, "#E8B425"),
    (5, "Forest Ranger", COMMON, SHOP, "#3F7F3A"),
    (6, "Prison Orange", RARE, SHOP, "#F07A1A"),
    (7, "Bubblegum", RARE, SHOP, "#F278B5"),
    (8, "Royal Purple", EPIC, SHOP, "#7B3FC4"),
    (9, "Snow Ninja", EPIC, EXTERNAL, "#EDEFF2"),
    (10, "Emerald King", LEGENDARY, SHOP, "#0FA37F"),
]


def file_name(name):
    return "".join(w.capitalize() for w in name.replace("-", " ").split())


def hats():
    entries = []
    for uid, name, quality, source, parts in HATS:
        key = file_name(name)
        write("Prefabs/Shop/Hats/%s.json" % key, {"name": key, "children": parts})
        entries.append({"itemUID": uid, "itemName": name, "itemQuality": quality, "itemSource": source,
                        "itemPrefab": "Prefabs/Shop/Hats/" + key, "itemIcon": "Shop/Icons/Hat" + key})
    return entries


def skins():
    entries = []
    for uid, name, quality, source, colour in SKINS:
        key = file_name(name)
        write("Shop/Materials/Skin%s.json" % key, {"shader": "Lit", "color": colour})
        write("Prefabs/Shop/Skins/%s.json" % key,
              {"name": key, "components": [{"type": "SkinnedMeshRenderer", "materials": ["Shop/Materials/Skin" + key]}]})
        entries.append({"itemUID": uid, "itemName": name, "itemQuality": quality, "itemSource": source,
                        "itemPrefab": "Prefabs/Shop/Skins/" + key, "itemIcon": "Shop/Icons/Skin" + key})
    return entries


def rect(amin, amax, pivot, size):
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax), "pivot": list(pivot),
            "sizeDelta": list(size)}


def image(sprite, colour="#FFFFFF", raycast=False, sliced=False, **extra):
    c = {"type": "Image", "color": colour, "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite
    if sliced:
        c["imageType"] = "Sliced"
    c.update(extra)
    return c


def text(value, size, colour, alignment="MiddleCenter", **extra):
    return dict({"type": "Text", "text": value, "fontSize": size, "color": colour, "alignment": alignment}, **extra)


def node(name, components, children=None, position=None, active=None):
    n = {"name": name}
    if position:
        n["position"] = list(position)
    if active is not None:
        n["active"] = active
    n["components"] = components
    if children:
        n["children"] = children
    return n


CENTER = ((0.5, 0.5), (0.5, 0.5), (0.5, 0.5))
CELL = (140, 168)
WINDOW = (-100, -345)  # canvas y of the top and bottom of the shop's window onto the thief


def screens():
    # The main menu's shop button, at the left of the controls hint.
    write("Prefabs/Shop/ShopButton.json", node("ShopButton", [
        rect((0, 0), (0, 0), (0.5, 0.5), (104, 104)), image("Canvas/UI/ToggleOff", raycast=True), {"type": "Button"}], [
        node("Icon", [rect(*CENTER[:3], (74, 74)), image("Canvas/UI/ShopIcon")], position=(0, 4, 0)),
    ], position=(80, 300, 0)))

    # A tab: a button with its label below the picture.
    write("Prefabs/Shop/ShopTab.json", node("ShopTab", [
        rect(*CENTER[:3], (250, 84)), image("Canvas/UI/TabPill", raycast=True, sliced=True), {"type": "Button"}], [
        node("Label", [rect((0, 0), (1, 1), (0.5, 0.5), (0, -8)), text("<b>HATS</b>", 34, "#1F3B57")],
             position=(0, 3, 0)),
    ]))

    # A cell: the frame in the quality's colour, the white card, the picture, the quality above,
    # the price or state below with the coin beside a price, and the sparkle of a legend.
    write("Prefabs/Shop/ShopCell.json", node("ShopCell", [
        rect(*CENTER[:3], CELL), image("Canvas/UI/CellCommon", raycast=True, sliced=True),
        {"type": "Shadow", "effectColor": "#00000059", "effectDistance": [0, -5]},
        {"type": "ItemHolderController", "bgOutline": ".", "bgColor": "Card", "itemIcon": "Icon",
         "collectibleIcon": "CoinSlot/Coin", "legendVfx": "Sparkle", "qualityTextMesh": "Quality", "priceTextMesh": "Price"},
        {"type": "CellRarityTint", "tint": "Rarity"}], [
        node("Card", [rect((0, 0), (1, 1), (0.5, 0.5), (-14, -14)), image("Canvas/UI/CellCommon", sliced=True,
                                                                         pixelsPerUnitMultiplier=1.6)]),
        # The quality's colour washed over the card, so a locked cell still shows its rarity.
        node("Rarity", [rect((0, 0), (1, 1), (0.5, 0.5), (-14, -14)), image("Canvas/UI/CellCommon", "#FFFFFF00",
                                                                           sliced=True, pixelsPerUnitMultiplier=1.6)]),
        node("Sparkle", [rect(*CENTER[:3], (150, 150)), image("Canvas/UI/LegendSparkle", "#FFFFFFCC")],
             position=(0, 10, 0), active=False),
        node("Icon", [rect(*CENTER[:3], (96, 96)), image(None, preserveAspect=True)], position=(0, 6, 0)),
        node("Quality", [rect((0.5, 1), (0.5, 1), (0.5, 1), (130, 30)), text("<b>Basic</b>", 22, "#A6A6A6")],
             position=(0, -8, 0)),
        node("Price", [rect((0.5, 0), (0.5, 0), (0.5, 0), (130, 34)), text("<b>Owned</b>", 20, "#1AA6E6")],
             position=(0, 8, 0)),
        # The coin's slot sits left of the price's origin so that the coin, placed from the price's
        # left edge plus the gap, lands just before the figures, and inside the card even for the
        # widest price ("10,000").
        node("CoinSlot", [rect((0.5, 0), (0.5, 0), (0.5, 0.5), (0, 0))], [
            node("Coin", [rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (26, 26)), image("Canvas/UI/Coin")], active=False),
        ], position=(-45, 25, 0)),
    ]))

    # The screen: a dim over the menu, the panel with the tabs and the grid, below it a window
    # onto the street where the thief himself stands in the menu, wearing what is picked (on the
    # 720 x 1280 layout his name tag and feet are at canvas y -130 and -325), and the coins
    # under the window. The dim leaves the window clear.
    write("Prefabs/Shop/ShopUI.json", node("ShopUI", [
        rect((0, 0), (1, 1), (0.5, 0.5), (0, 0)), image(None, "#0A1F3300", raycast=True),
        {"type": "ShopUIController", "itemHolderPrefab": "Prefabs/Shop/ShopCell", "shopTabButton": "Prefabs/Shop/ShopTab",
         "itemGridContainer": "Panel/Cells", "tabButtonContainer": "Panel/Tabs", "shopCoinText": "Coins/Amount"}], [
        node("DimTop", [rect((0, 0.5), (1, 0.5), (0.5, 0), (0, 2000)), image(None, "#0A1F3399")],
             position=(0, WINDOW[0], 0)),
        node("DimBottom", [rect((0, 0.5), (1, 0.5), (0.5, 1), (0, 2000)), image(None, "#0A1F3399")],
             position=(0, WINDOW[1], 0)),
        node("Panel", [rect(*CENTER[:3], (670, 652)), image("Canvas/UI/Panel", raycast=True, sliced=True)], [
            node("Tabs", [rect((0.5, 1), (0.5, 1), (0.5, 1), (540, 90)),
                          {"type": "GridLayoutGroup", "cellSize": [250, 84], "spacing": [24, 0],
                           "constraint": "FixedColumnCount", "constraintCount": 2, "childAlignment": "MiddleCenter"}],
                 position=(0, -16, 0)),
            node("Cells", [rect((0.5, 1), (0.5, 1), (0.5, 1), (610, 540)),
                           {"type": "GridLayoutGroup", "cellSize": list(CELL), "spacing": [12, 14],
                            "constraint": "FixedColumnCount", "constraintCount": 4, "childAlignment": "UpperCenter"}],
                 position=(0, -112, 0)),
        ], position=(0, 234, 0)),
        node("Window", [rect(*CENTER[:3], (640, WINDOW[0] - WINDOW[1] - 8)),
                        image("Canvas/UI/Panel", "#FFFFFF22", sliced=True)], [
            node("Caption", [rect((0, 1), (0, 1), (0, 1), (200, 40)),
                             text("YOUR THIEF", 26, "#FFFFFF", "MiddleLeft", material="Materials/TextOutline")],
                 position=(18, -10, 0)),
        ], position=(0, (WINDOW[0] + WINDOW[1]) / 2, 0)),
        # The coins in the window's top right corner, clear of the thief's name tag.
        node("Coins", [rect(*CENTER[:3], (220, 56)), image("Canvas/UI/ButtonPill", "#1F3B57", sliced=True)], [
            node("Icon", [rect((0, 0.5), (0, 0.5), (0.5, 0.5), (40, 40)), image("Canvas/UI/Coin")],
                 position=(30, 0, 0)),
            node("Amount", [rect((0, 0), (1, 1), (0.5, 0.5), (-64, 0)), text("0", 30, "#FFFFFF")],
                 position=(22, 0, 0)),
        ], position=(200, WINDOW[0] - 42, 0)),
        node("Close", [rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (86, 86)), image("Canvas/UI/Close", raycast=True),
                       {"type": "Button", "onClick": {"component": "ShopUIController", "method": "CloseShop"}}],
             position=(318, 540, 0)),
    ]))


def main():
    meshes()
    screens()
    hat_entries = hats()
    skin_entries = skins()
    for name, data in MATERIALS.items():
        write("Shop/Materials/%s.json" % name, data)
    write("Shop/ShopManager.json", {
        "name": "ShopManager",
        "components": [{
            "type": "ShopManager",
            "shopActive": True,
            "shopUIPrefab": "Prefabs/Shop/ShopUI",
            "shopUIButton": "Prefabs/Shop/ShopButton",
            "lockedItemSprite": "Canvas/UI/Locked",
            "rewardedItemSprite": "Canvas/UI/Rewarded",
            # A green that reads both on the white card and, after a refused purchase, on the
            # navy coin label (at least 3:1 on each, for bold text).
            "equippedTextColor": "#1E9E3A",
            "availableHatItems": hat_entries,
            "availableSkinItems": skin_entries,
        }],
    })


if __name__ == "__main__":
    main()
