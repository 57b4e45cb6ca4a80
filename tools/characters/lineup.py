#!/usr/bin/env python3
"""Writes the preview scenes of the characters.

  python3 tools/characters/lineup.py                 assets/Scenes/CharacterLineup.json: eight
                                                     pedestrians, a cop and the thief standing,
                                                     and the same crowd running behind them
  python3 tools/characters/lineup.py --sheet DIR     DIR/Scenes/ClipSheet_<clip>.json: one scene
                                                     per clip with five frozen poses across it
                                                     (for contact sheets; not kept in assets/)

Render one with:  pickpocket --scene Scenes/CharacterLineup --frames 3 --size 1280x720 --screenshot out.png
"""
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
CLIPS = sorted(f[:-5] for f in os.listdir(os.path.join(ROOT, "assets", "Animations", "Clips")))


def environment(camera_pos, camera_rot, fov):
    return [
        {"name": "Sun", "position": [0, 10, 0], "rotation": [50, 200, 0],
         "components": [{"type": "Light", "color": "#FFF6E8", "intensity": 0.65, "skyColor": "#9DB2CF",
                         "groundColor": "#6E6862", "shadowStrength": 0.6, "shadowDistance": 30}]},
        {"name": "Main Camera", "position": camera_pos, "rotation": camera_rot, "tag": "MainCamera",
         "components": [{"type": "Camera", "fieldOfView": fov, "backgroundColor": "#BFE6FF", "farClipPlane": 100}]},
        {"name": "Ground", "position": [0, -0.05, 2], "scale": [30, 0.1, 20],
         "components": [{"type": "MeshRenderer", "mesh": "Meshes/Cube", "materials": ["Materials/ViewDemo/Sidewalk"]}]},
    ]


def lineup():
    children = environment([0, 1.9, -8.2], [8, 0, 0], 42)
    crowd = ["Pedestrian"] * 8 + ["Cop", "Thief"]
    for row, (z, state) in enumerate([(0.0, "Idle"), (2.6, "Running")]):
        for i, prefab in enumerate(crowd):
            x = (i - (len(crowd) - 1) / 2) * 0.95
            children.append({"prefab": "Characters/LineupPrefabs/%s%s" % (prefab, state), "name": "%s%d_%d" % (prefab, row, i),
                             "position": [x, 0, z], "rotation": [0, 180, 0]})
    write(os.path.join(ROOT, "assets"), "CharacterLineup", children)


def variant(folder, prefab, state, time=0.0, speed=1.0, suffix=None):
    """A copy of a character prefab whose Animator begins in `state`."""
    src = json.load(open(os.path.join(ROOT, "assets", "Characters", "Prefabs", prefab + ".json")))
    for c in src["components"]:
        if c["type"] == "Animator":
            c["startState"] = state
            c["startTime"] = time
            c["speed"] = speed
    os.makedirs(os.path.join(folder, "Characters", "LineupPrefabs"), exist_ok=True)
    name = suffix or (prefab + state)
    with open(os.path.join(folder, "Characters", "LineupPrefabs", name + ".json"), "w") as f:
        f.write(json.dumps(src, indent=2) + "\n")
    return "Characters/LineupPrefabs/" + name


def write(folder, name, children):
    os.makedirs(os.path.join(folder, "Scenes"), exist_ok=True)
    with open(os.path.join(folder, "Scenes", name + ".json"), "w") as f:
        f.write(json.dumps({"name": name, "children": children}, indent=2) + "\n")


def sheet(folder):
    times = [0.0, 0.2, 0.4, 0.6, 0.8]
    for clip in CLIPS:
        children = environment([0, 1.3, -5.2], [6, 0, 0], 42)
        for i, t in enumerate(times):
            prefab = "Thief" if clip in ("Running", "SlowWalk", "Stumble", "Stumble2", "Death1", "LeftHand", "RightHand") else "Cop"
            path = variant(folder, prefab, clip, t, 0.0, "%s_%s_%d" % (prefab, clip, i))
            children.append({"prefab": path, "name": "Pose%d" % i, "position": [(i - 2) * 1.0, 0, 0], "rotation": [0, 160, 0]})
        write(folder, "ClipSheet_" + clip, children)


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[1] == "--sheet":
        sheet(sys.argv[2])
    else:
        for prefab in ("Pedestrian", "Cop", "Thief"):
            variant(os.path.join(ROOT, "assets"), prefab, "Idle")
            variant(os.path.join(ROOT, "assets"), prefab, "Running", 0.3)
        lineup()
