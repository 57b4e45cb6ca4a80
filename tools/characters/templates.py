#!/usr/bin/env python3
"""Writes the character templates of assets/Characters/Prefabs/: a pedestrian, a cop and the thief,
each with the character kit, the Animator and CharAnimator on its root. The thief's template also
declares his skeleton and backpack, so that other templates can name them in references
("Armature/Hips/Spine/Chest/Neck/Head/HatPlace", ".../RightHand", "Backpack"); the kit adopts
declared objects by name. Run from the repository root: python3 tools/characters/templates.py
"""
import json
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "Characters", "Prefabs")
AVATAR = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "Characters", "Avatars", "Male.json")


def skeleton():
    bones = json.load(open(AVATAR))["bones"]
    nodes = {b["name"]: {"name": b["name"], "position": b["position"]} for b in bones}
    roots = []
    for b in bones:
        node = nodes[b["name"]]
        if b["parent"]:
            nodes[b["parent"]].setdefault("children", []).append(node)
        else:
            roots.append(node)
    nodes["Head"].setdefault("children", []).append({"name": "HatPlace", "position": [0, 0.258, 0]})
    return {"name": "Armature", "children": roots}


def write(name, doc):
    with open(os.path.join(OUT, name + ".json"), "w") as f:
        f.write(json.dumps(doc, indent=2) + "\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    write("Pedestrian", {
        "name": "Pedestrian", "tag": "Bot", "layer": "Bot",
        "components": [
            {"type": "CharacterCustomization",
             "presets": ["Characters/PedestrianMale", "Characters/PedestrianFemale"], "buildOnAwake": False},
            {"type": "Animator", "controller": "Animations/Pedestrian", "avatar": "Characters/Avatars/Male"},
            {"type": "CharAnimator"},
            {"type": "PeopleController", "femaleAvatar": "Characters/Avatars/Female",
             "maleAvatar": "Characters/Avatars/Male", "controller": "Animations/Pedestrian"},
        ]})
    write("Cop", {
        "name": "Cop", "tag": "Bot", "layer": "Bot",
        "components": [
            {"type": "CharacterCustomization", "presets": ["Characters/Cop"], "randomizeOnAwake": True},
            {"type": "Animator", "controller": "Animations/Cop", "avatar": "Characters/Avatars/Male"},
            {"type": "CharAnimator"},
        ]})
    write("Thief", {
        "name": "Thief", "tag": "Player", "layer": "Player",
        "components": [
            {"type": "CharacterCustomization", "presets": ["Characters/Thief"]},
            {"type": "Animator", "controller": "Animations/Thief", "avatar": "Characters/Avatars/Male"},
            {"type": "CharAnimator"},
        ],
        "children": [{"name": "Backpack", "position": [0, 1.26, -0.19]}, skeleton()]})


if __name__ == "__main__":
    main()
