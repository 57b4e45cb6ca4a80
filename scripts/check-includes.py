#!/usr/bin/env python3
"""Fails when the engine layer reaches where it must not.

Every quoted include of a file under src/platform/ names another file of the engine
("platform/..."), never the game's folders (core/, ui/, world/, player/, economy/, audio/, app/),
and a module of the engine includes only modules below it in the order written here.
`--self-test` plants bad includes in a scratch tree and checks that each one is caught.
"""
import os
import re
import sys
import tempfile

# The engine's modules from the bottom up; a module may include the modules of lower rows only.
ORDER = [
    ["core"],  # errors, clocks, random numbers, the trace: needs nothing
    ["scene"],  # objects, components and the frame: everything else builds on it
    ["resources", "input", "analytics", "haptics"],  # services over the scene: loading, pointers, events, buzz
    ["window", "store"],  # the window feeds input; the saved store reports to analytics
    ["camera"],  # views into the window
    ["render"],  # draws what the cameras see, with loaded meshes, materials and textures
    ["anim", "audio", "particles", "physics", "text", "tween"],  # systems that move, sound or draw objects
    ["kit", "slicing", "ui"],  # characters, cutting and widgets, built from the systems below
]
GAME_FOLDERS = {"core", "ui", "world", "player", "economy", "audio", "app"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def level_of(module):
    for level, row in enumerate(ORDER):
        if module in row:
            return level
    return None


def check(root):
    """The faults of the tree at `root` (a repository), as 'file:line: why' lines."""
    platform = os.path.join(root, "src", "platform")
    faults = []
    for folder, _, files in os.walk(platform):
        for name in sorted(files):
            if not name.endswith((".h", ".hpp", ".cpp")):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, platform).split(os.sep)
            module = rel[0] if len(rel) > 1 else None  # None: the engine's top (PlatformComponents)
            where = os.path.relpath(path, root)
            mine = level_of(module) if module else len(ORDER)
            if mine is None:
                faults.append(f"{where}:1: the module \"{module}\" has no place in the order of scripts/check-includes.py")
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    parts = target.split("/")
                    if parts[0] != "platform":
                        if parts[0] in GAME_FOLDERS:
                            why = f"the engine includes the game's \"{target}\""
                        else:
                            why = f"\"{target}\" is not a file of the engine (write \"platform/...\")"
                        faults.append(f"{where}:{number}: {why}")
                        continue
                    if len(parts) < 3 or parts[1] == module:
                        continue  # platform/PlatformComponents.h, or a file of its own module
                    theirs = level_of(parts[1])
                    if theirs is None:
                        faults.append(f"{where}:{number}: \"{target}\" is in no module of the order")
                    elif theirs >= mine:
                        faults.append(
                            f"{where}:{number}: {module} includes {parts[1]} (\"{target}\"), "
                            f"which is not below it in the order"
                        )
    return faults


def self_test():
    plants = {
        "scene/Scene.cpp": ('#include "platform/resources/Template.h"', "scene includes resources"),
        "render/Mesh.cpp": ('#include "core/GameplayManager.h"', "the game's"),
        "physics/Body.cpp": ('#include "platform/anim/Avatar.h"', "physics includes anim"),
        "kit/Kit.cpp": ('#include "../../world/Bot.h"', "not a file of the engine"),
        "camera/Camera.h": ('#include "platform/render/Mesh.h"', "camera includes render"),
    }
    with tempfile.TemporaryDirectory() as root:
        def write(rel, text):
            path = os.path.join(root, "src", "platform", rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text + "\n")

        for rel in plants:
            write(rel, '#include "platform/core/GameError.h"')
        write("ui/Button.cpp", '#include "platform/render/Mesh.h"\n#include "platform/ui/Graphic.h"\n#include <vector>')
        write("PlatformComponents.cpp", '#include "platform/ui/Button.h"')
        clean = check(root)
        if clean:
            print("check-includes self-test: a clean tree was refused:\n  " + "\n  ".join(clean))
            return 1
        for rel, (line, says) in plants.items():
            write(rel, line)
        faults = check(root)
        missed = [rel for rel, (_, says) in plants.items() if not any(rel in f and says in f for f in faults)]
        if missed or len(faults) != len(plants):
            print("check-includes self-test: missed " + ", ".join(missed) + "\n  " + "\n  ".join(faults))
            return 1
    print(f"check-includes self-test: {len(plants)} planted includes caught, a clean tree passed")
    return 0


def main():
    if "--self-test" in sys.argv:
        return self_test()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    faults = check(root)
    if faults:
        print("check-includes: the engine includes what it must not:")
        for f in faults:
            print("  " + f)
        return 1
    print("check-includes: src/platform keeps to its order and never includes the game")
    return 0


if __name__ == "__main__":
    sys.exit(main())
