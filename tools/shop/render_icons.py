#!/usr/bin/env python3
"""Renders the shop icons from the items' own models with the game's renderer.

Each hat is shown alone in front of a camera; each skin on the thief himself. The game draws
the scene (--scene, --screenshot) over a flat magenta background, which ImageMagick keys out
(one pixel more is eaten from the edge, so no pink fringe stays), trims and centres on a
transparent square:
assets/Shop/Icons/Hat<Name>.png and Skin<Name>.png.
The scenes and recipes exist only while rendering (in assets/Shop/IconScenes/, then removed).

Needs the built game and a display (or run under xvfb-run). From the repository root:

  python3 tools/shop/render_icons.py path/to/pickpocket
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
import make_shop  # noqa: E402

ASSETS = make_shop.ASSETS
WORK = "Shop/IconScenes"
ICONS = os.path.join(ASSETS, "Shop", "Icons")
SIZE = 256
ICON = 128
KEY = "#FF00FF"


def scene(camera_pos, camera_rot, fov, subject, background):
    return {"name": "ShopIcon", "children": [
        {"name": "Sun", "position": [0, 10, 0], "rotation": [40, 160, 0],
         "components": [{"type": "Light", "color": "#FFF6E8", "intensity": 0.75, "skyColor": "#C8D4E6",
                         "groundColor": "#7A716A", "shadowStrength": 0}]},
        {"name": "Main Camera", "tag": "MainCamera", "position": camera_pos, "rotation": camera_rot,
         "components": [{"type": "Camera", "fieldOfView": fov, "backgroundColor": background, "farClipPlane": 50}]},
        subject]}


def render(game, name, view, out, tmp):
    make_shop.write("%s/%s.json" % (WORK, name), scene(*view, KEY))
    shot = os.path.join(tmp, name + ".png")
    subprocess.run([game, "--scene", "%s/%s" % (WORK, name), "--frames", "4", "--size", "%dx%d" % (SIZE, SIZE),
                    "--screenshot", shot], check=True, stdout=subprocess.DEVNULL,
                   env=dict(os.environ, ALSOFT_DRIVERS="null", ASAN_OPTIONS="detect_leaks=0"))
    subprocess.run(["convert", shot, "-fuzz", "30%", "-transparent", KEY, "-channel", "A", "-morphology", "Erode",
                    "Disk:1", "+channel", "-trim", "+repage", "-resize", "%dx%d" % (ICON - 8, ICON - 8),
                    "-background", "none", "-gravity", "center", "-extent", "%dx%d" % (ICON, ICON), "PNG32:" + out],
                   check=True)


def main():
    game = os.path.abspath(sys.argv[1])
    os.makedirs(ICONS, exist_ok=True)
    tmp = tempfile.mkdtemp()
    try:
        for uid, name, _, _, _ in make_shop.HATS:
            key = make_shop.file_name(name)
            subject = {"name": "Hat", "prefab": "Prefabs/Shop/Hats/" + key, "rotation": [0, 150, 0]}
            render(game, "Hat" + key, ([0, 0.32, -1.15], [14, 0, 0], 30, subject),
                   os.path.join(ICONS, "Hat%s.png" % key), tmp)
        with open(os.path.join(ASSETS, "Characters", "Thief.json")) as f:
            thief = json.load(f)
        for uid, name, _, _, _ in make_shop.SKINS:
            key = make_shop.file_name(name)
            recipe = dict(thief, name="Thief" + key, bodyMaterial="Shop/Materials/Skin" + key)
            make_shop.write("%s/Thief%s.json" % (WORK, key), recipe)
            subject = {"name": "Thief", "rotation": [0, 160, 0],
                       "components": [{"type": "CharacterCustomization", "presets": ["%s/Thief%s" % (WORK, key)]},
                                      {"type": "Animator", "controller": "Animations/Thief",
                                       "avatar": "Characters/Avatars/Male", "startState": "Idle"}]}
            render(game, "Skin" + key, ([0, 1.4, -2.05], [5, 0, 0], 36, subject),
                   os.path.join(ICONS, "Skin%s.png" % key), tmp)
    finally:
        shutil.rmtree(os.path.join(ASSETS, WORK), ignore_errors=True)
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
