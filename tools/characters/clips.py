#!/usr/bin/env python3
"""Writes the characters' animation clips and state machines into assets/Animations/.

Deterministic: the motion of every clip is a small function of its phase (loops) or a few
hand-set poses (one-shots), sampled into keyframes that the game interpolates smoothly.
Rotations are Euler degrees in the game's convention (z, then x, then y; +x tips a bone that
hangs down backward and one that points up forward; +y turns toward the character's right;
+z swings a hanging bone toward +x). Hip positions are offsets from the rest pose.

Run from the repository root:  python3 tools/characters/clips.py
"""
import json
import math
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "Animations")
CLIPS = os.path.join(OUT, "Clips")
TAU = 2 * math.pi


def S(p, f=1.0, o=0.0):
    return math.sin(TAU * (f * p + o))


def C(p, f=1.0, o=0.0):
    return math.cos(TAU * (f * p + o))


def pos(x):
    return max(0.0, x)


def bump(p, a, b):
    """0 outside [a, b], a smooth hump of height 1 inside."""
    if p <= a or p >= b:
        return 0.0
    return math.sin(math.pi * (p - a) / (b - a)) ** 2


def mirror(pose):
    """The same pose with left and right swapped."""
    out = {}
    for bone, v in pose.items():
        if bone == "HipsPos":
            out[bone] = (-v[0], v[1], v[2])
            continue
        other = bone.replace("Left", "#").replace("Right", "Left").replace("#", "Right")
        out[other] = (v[0], -v[1], -v[2])
    return out


def arms_relaxed(out=6, bend=10):
    return {"LeftUpperArm": (2, 0, -out), "RightUpperArm": (2, 0, out),
            "LeftLowerArm": (-bend, 0, 0), "RightLowerArm": (-bend, 0, 0)}


def merge(*poses):
    out = {}
    for p in poses:
        for k, v in p.items():
            if k in out:
                out[k] = tuple(a + b for a, b in zip(out[k], v))
            else:
                out[k] = tuple(v)
    return out


# --- loops ---------------------------------------------------------------------------------

def idle(p):
    return merge(arms_relaxed(6 + 1.5 * S(p), 10), {
        "Spine": (1.2 * S(p), 0, 0), "Chest": (1.5 * S(p, 1, 0.1), 0, 0),
        "Head": (2 * S(p, 1, 0.3), 4 * S(p, 0.5), 0), "HipsPos": (0, -0.004 * S(p), 0)})


def run(p):
    pose = {
        "Spine": (11, -7 * C(p), 0), "Chest": (4, 9 * C(p), 0), "Neck": (-4, 0, 0), "Head": (-6, -2 * C(p), 0),
        "Hips": (0, -8 * C(p), 0),
        "HipsPos": (0, -0.035 * C(p, 2) + 0.01, 0),
        "LeftUpperLeg": (-42 * C(p) - 2, 0, 0), "RightUpperLeg": (42 * C(p) - 2, 0, 0),
        "LeftLowerLeg": (12 + 95 * pos(S(p, 1, -0.5)) + 18 * pos(S(p)), 0, 0),
        "RightLowerLeg": (12 + 95 * pos(S(p)) + 18 * pos(S(p, 1, -0.5)), 0, 0),
        "LeftFoot": (18 * S(p, 1, -0.15), 0, 0), "RightFoot": (18 * S(p, 1, 0.35), 0, 0),
        "LeftUpperArm": (42 * C(p), 0, -9), "RightUpperArm": (-42 * C(p), 0, 9),
        "LeftLowerArm": (-82 - 12 * C(p), 0, 0), "RightLowerArm": (-82 + 12 * C(p), 0, 0),
    }
    return pose


def walk(p, stride=24, arms=18, knee=48, bob=0.018, twist=5, lean=2):
    return {
        "Spine": (lean, -twist * C(p), 0), "Chest": (0, twist * 1.3 * C(p), 0), "Head": (-lean, -twist * 0.4 * C(p), 0),
        "Hips": (0, -twist * C(p), 0), "HipsPos": (0, -bob * C(p, 2), 0),
        "LeftUpperLeg": (-stride * C(p), 0, 0), "RightUpperLeg": (stride * C(p), 0, 0),
        "LeftLowerLeg": (5 + knee * pos(S(p, 1, -0.5)), 0, 0), "RightLowerLeg": (5 + knee * pos(S(p)), 0, 0),
        "LeftFoot": (10 * S(p, 1, -0.2), 0, 0), "RightFoot": (10 * S(p, 1, 0.3), 0, 0),
        "LeftUpperArm": (arms * C(p), 0, -6), "RightUpperArm": (-arms * C(p), 0, 6),
        "LeftLowerArm": (-14 - 8 * C(p), 0, 0), "RightLowerArm": (-14 + 8 * C(p), 0, 0),
    }


def walk_pockets(p):
    pose = walk(p, stride=20, arms=4, knee=40, bob=0.014, twist=4, lean=4)
    pose.update({"LeftUpperArm": (4 + 4 * C(p), 0, -11), "RightUpperArm": (4 - 4 * C(p), 0, 11),
                 "LeftLowerArm": (-38, 25, 0), "RightLowerArm": (-38, -25, 0), "Head": (4, 6 * S(p, 0.5), 0)})
    return pose


def walk_swagger(p):
    pose = walk(p, stride=27, arms=30, knee=50, bob=0.028, twist=11, lean=-3)
    pose["Hips"] = (0, -11 * C(p), 5 * C(p))
    pose["Chest"] = (-3, 14 * C(p), -4 * C(p))
    pose["Head"] = (-4, -5 * C(p), 5 * C(p))
    return pose


def walk_phone(p):
    pose = walk(p, stride=19, arms=14, knee=40, bob=0.012, twist=3, lean=5)
    pose.update({"RightUpperArm": (-38, -12, 10), "RightLowerArm": (-92, 0, 0), "RightHand": (10, 0, 0),
                 "Head": (24, 0, 0), "Neck": (10, 0, 0)})
    return pose


def slow_walk(p):
    pose = walk(p, stride=30, arms=20, knee=75, bob=0.03, twist=6, lean=13)
    pose["LeftLowerArm"] = (-45 - 8 * C(p), 0, 0)
    pose["RightLowerArm"] = (-45 + 8 * C(p), 0, 0)
    pose["LeftUpperArm"] = (20 * C(p), 0, -16)
    pose["RightUpperArm"] = (-20 * C(p), 0, 16)
    return pose


def idle_weight_shift(p):
    return merge(arms_relaxed(5, 12), {"HipsPos": (0.028 * S(p), 0, 0), "Hips": (0, 0, 3.5 * S(p)),
                                       "Spine": (0, 0, -3 * S(p)), "Chest": (1 * S(p, 2), 0, -1.5 * S(p)),
                                       "Head": (0, 6 * S(p, 0.5), 2 * S(p)),
                                       "LeftLowerLeg": (6 * pos(S(p)), 0, 0), "RightLowerLeg": (6 * pos(-S(p)), 0, 0)})


def idle_look_around(p):
    return merge(arms_relaxed(5, 10), {"Neck": (0, 32 * S(p), 0), "Head": (3 * S(p, 2), 12 * S(p), 0),
                                       "Chest": (1.5 * S(p, 2), 8 * S(p), 0), "HipsPos": (0, -0.004 * S(p, 2), 0)})


def idle_watch(p):
    look = bump(p, 0.1, 0.85)
    return merge(arms_relaxed(6, 10), {
        "LeftUpperArm": (-48 * look, 28 * look, -4 * look), "LeftLowerArm": (-90 * look, 0, 0),
        "LeftHand": (0, 0, 35 * look), "Head": (22 * look, -14 * look, 0), "Neck": (6 * look, 0, 0),
        "Spine": (1.5 * S(p, 2), 0, 0)})


def idle_arms_crossed(p):
    breathe = S(p)
    return {"LeftUpperArm": (-28, 34, -14), "RightUpperArm": (-28, -34, 14),
            "LeftLowerArm": (-102, 58, 0), "RightLowerArm": (-102, -58, 0),
            "Spine": (-2 + 1.5 * breathe, 0, 0), "Chest": (-2 + 1.5 * breathe, 0, 0),
            "Head": (-4 + 2 * S(p, 1, 0.2), 10 * S(p, 0.5), 0), "HipsPos": (0.01 * S(p, 0.5), 0, 0)}


def idle_hands_on_hips(p):
    tap = pos(S(p, 2))
    return {"LeftUpperArm": (14, 0, -42), "RightUpperArm": (14, 0, 42),
            "LeftLowerArm": (-20, 0, 80), "RightLowerArm": (-20, 0, -80),
            "RightFoot": (-28 * tap, 0, 0), "RightUpperLeg": (-4, 0, 4), "LeftUpperLeg": (0, 0, -2),
            "Head": (-3, 8 * S(p, 0.5), 4 * S(p, 0.5)), "Spine": (-2, 0, 0), "HipsPos": (0, -0.004 * tap, 0)}


def idle_phone(p):
    return merge(arms_relaxed(6, 12), {
        "RightUpperArm": (-40, -14, 4), "RightLowerArm": (-82 - 6 * S(p, 2), 0, 0), "RightHand": (12, 0, 0),
        "Head": (26, 4 * S(p), 0), "Neck": (10, 0, 0), "HipsPos": (0.012 * S(p), 0, 0), "Hips": (0, 0, 2 * S(p))})


def idle_stretch(p):
    f = bump(p, 0.15, 0.75)
    return {"LeftUpperArm": (-10 * f, 0, -8 - 152 * f), "RightUpperArm": (-10 * f, 0, 8 + 152 * f),
            "LeftLowerArm": (-10 - 25 * f, 0, -10 * f), "RightLowerArm": (-10 - 25 * f, 0, 10 * f),
            "Spine": (-9 * f, 0, 0), "Chest": (-6 * f, 0, 0), "Head": (-16 * f, 0, 0),
            "HipsPos": (0, 0.02 * f, 0), "LeftFoot": (16 * f, 0, 0), "RightFoot": (16 * f, 0, 0)}


def angry_stamp(p):
    left = bump(p, 0.0, 0.45)
    right = bump(p, 0.5, 0.95)
    shake = S(p, 4)
    return {"LeftUpperArm": (-62 + 14 * shake, 24, -30), "RightUpperArm": (-62 - 14 * shake, -24, 30),
            "LeftLowerArm": (-105 + 12 * shake, 0, 0), "RightLowerArm": (-105 - 12 * shake, 0, 0),
            "LeftHand": (30, 0, 0), "RightHand": (30, 0, 0),
            "LeftUpperLeg": (-45 * left, 0, -4), "LeftLowerLeg": (70 * left, 0, 0),
            "RightUpperLeg": (-45 * right, 0, 4), "RightLowerLeg": (70 * right, 0, 0),
            "Spine": (14, 0, 0), "Chest": (6, 8 * S(p), 0), "Head": (-14, 14 * S(p, 3), 0),
            "HipsPos": (0, 0.035 * (left + right) - 0.02, 0)}


def angry_jump(p):
    hop = pos(S(p))
    crouch = pos(-S(p))
    shake = S(p, 3)
    return {"LeftUpperArm": (-15, 0, -150 + 12 * shake), "RightUpperArm": (-15, 0, 150 - 12 * shake),
            "LeftLowerArm": (-40 + 25 * shake, 0, 0), "RightLowerArm": (-40 - 25 * shake, 0, 0),
            "LeftUpperLeg": (-38 * crouch - 6 * hop, 0, 0), "RightUpperLeg": (-38 * crouch - 6 * hop, 0, 0),
            "LeftLowerLeg": (70 * crouch + 12 * hop, 0, 0), "RightLowerLeg": (70 * crouch + 12 * hop, 0, 0),
            "LeftFoot": (-30 * crouch + 30 * hop, 0, 0), "RightFoot": (-30 * crouch + 30 * hop, 0, 0),
            "Spine": (10 * crouch, 0, 0), "Head": (-18 + 8 * shake, 10 * S(p, 2), 0),
            "HipsPos": (0, 0.12 * hop - 0.1 * crouch, 0)}


def dance_wave(p):
    dip = 0.5 + 0.5 * C(p, 2)
    return {"LeftUpperArm": (-8, 0, -138 - 18 * S(p)), "RightUpperArm": (-8, 0, 138 - 18 * S(p)),
            "LeftLowerArm": (0, 0, -25 * S(p) - 10), "RightLowerArm": (0, 0, -25 * S(p) + 10),
            "HipsPos": (0.07 * S(p), -0.05 * dip, 0), "Hips": (0, 6 * S(p), 10 * S(p)),
            "Spine": (0, 0, -7 * S(p)), "Chest": (0, 0, -5 * S(p)), "Head": (0, 0, 8 * S(p, 1, 0.1)),
            "LeftUpperLeg": (-16 * dip, 0, -3), "RightUpperLeg": (-16 * dip, 0, 3),
            "LeftLowerLeg": (30 * dip, 0, 0), "RightLowerLeg": (30 * dip, 0, 0)}


def dance_disco(p):
    a = C(p)  # 1: right arm up, -1: left arm up
    dip = 0.5 + 0.5 * C(p, 2)
    up, down = 0.5 + 0.5 * a, 0.5 - 0.5 * a
    return {"RightUpperArm": (-25 * up, 0, 20 + 135 * up), "LeftUpperArm": (-25 * down, 0, -20 - 135 * down),
            "RightLowerArm": (-10, 0, 0), "LeftLowerArm": (-10, 0, 0),
            "RightHand": (0, 0, 0), "Hips": (0, 16 * a, 0), "Chest": (0, -10 * a, 6 * a),
            "Head": (0, 20 * a, 0), "HipsPos": (0, -0.04 * dip, 0),
            "LeftUpperLeg": (-22 * up, 0, -4), "LeftLowerLeg": (40 * up, 0, 0),
            "RightUpperLeg": (-22 * down, 0, 4), "RightLowerLeg": (40 * down, 0, 0)}


def dance_chicken(p):
    flap = S(p, 2)
    dip = 0.5 + 0.5 * C(p, 2)
    return {"LeftUpperArm": (10, 0, -45 - 30 * flap), "RightUpperArm": (10, 0, 45 + 30 * flap),
            "LeftLowerArm": (-115, 0, 0), "RightLowerArm": (-115, 0, 0),
            "LeftHand": (0, 0, 30), "RightHand": (0, 0, -30),
            "Spine": (12, 0, 0), "Neck": (-10 + 14 * S(p, 2), 0, 0), "Head": (-8, 0, 0),
            "HipsPos": (0, -0.06 * dip, 0.02 * S(p, 2)), "Hips": (0, 10 * S(p), 0),
            "LeftUpperLeg": (-22 * dip, 0, -6), "RightUpperLeg": (-22 * dip, 0, 6),
            "LeftLowerLeg": (42 * dip, 0, 0), "RightLowerLeg": (42 * dip, 0, 0)}


def dance_side_clap(p):
    beat = abs(S(p, 2))
    side = S(p)
    return {"HipsPos": (0.12 * side, -0.035 * (1 - beat), 0), "Hips": (0, 0, -6 * side),
            "LeftUpperLeg": (0, 0, -4 - 16 * pos(-side)), "RightUpperLeg": (0, 0, 4 + 16 * pos(side)),
            "LeftLowerLeg": (18 * (1 - beat), 0, 0), "RightLowerLeg": (18 * (1 - beat), 0, 0),
            "LeftUpperArm": (-12, 0, -158 + 28 * beat), "RightUpperArm": (-12, 0, 158 - 28 * beat),
            "LeftLowerArm": (0, 0, -10 - 20 * beat), "RightLowerArm": (0, 0, 10 + 20 * beat),
            "Chest": (0, 0, 8 * side), "Head": (-6, 12 * side, 0)}


# --- one-shots: poses at times --------------------------------------------------------------

STAND = {"LeftUpperArm": (2, 0, -6), "RightUpperArm": (2, 0, 6), "LeftLowerArm": (-10, 0, 0), "RightLowerArm": (-10, 0, 0)}
LYING = {"Hips": (-88, 0, 0), "HipsPos": (0, -0.86, -0.38), "Spine": (-2, 0, 0), "Chest": (0, 0, 0),
         "Head": (-8, 35, 0), "LeftUpperArm": (-20, 0, -78), "RightUpperArm": (-30, 0, 70),
         "LeftLowerArm": (-25, 0, 0), "RightLowerArm": (-10, 0, 0),
         "LeftUpperLeg": (-6, 0, -10), "RightUpperLeg": (4, 0, 12), "LeftLowerLeg": (12, 0, 0), "RightLowerLeg": (24, 0, 0),
         "LeftFoot": (30, 0, 0), "RightFoot": (30, 0, 0)}

DEATH = [
    (0.0, STAND),
    (0.3, {"HipsPos": (0, -0.2, 0.02), "Spine": (24, 0, 0), "Chest": (10, 0, 0), "Head": (20, 0, 0),
           "LeftUpperLeg": (-45, 0, -4), "RightUpperLeg": (-38, 0, 4), "LeftLowerLeg": (80, 0, 0), "RightLowerLeg": (72, 0, 0),
           "LeftUpperArm": (-30, 0, -30), "RightUpperArm": (-30, 0, 30), "LeftLowerArm": (-40, 0, 0), "RightLowerArm": (-40, 0, 0)}),
    (0.62, {"Hips": (-45, 0, 0), "HipsPos": (0, -0.55, -0.18), "Spine": (10, 0, 0), "Head": (10, 15, 0),
            "LeftUpperLeg": (-55, 0, -6), "RightUpperLeg": (-50, 0, 6), "LeftLowerLeg": (60, 0, 0), "RightLowerLeg": (50, 0, 0),
            "LeftUpperArm": (-50, 0, -60), "RightUpperArm": (-50, 0, 60), "LeftLowerArm": (-30, 0, 0), "RightLowerArm": (-30, 0, 0)}),
    (0.95, merge(LYING, {"HipsPos": (0, 0.03, 0), "LeftUpperArm": (0, 0, 8), "RightUpperArm": (0, 0, -8)})),
    (1.15, LYING),
    (1.4, LYING),
]

FALL = [
    (0.0, merge(STAND, {"Spine": (10, 0, 0)})),
    (0.16, {"Hips": (-25, 0, 0), "HipsPos": (0, -0.05, 0.12), "Spine": (-10, 0, 0), "Head": (-25, 0, 0),
            "LeftUpperLeg": (-70, 0, -6), "RightUpperLeg": (-35, 0, 6), "LeftLowerLeg": (10, 0, 0), "RightLowerLeg": (40, 0, 0),
            "LeftUpperArm": (-40, 0, -120), "RightUpperArm": (-40, 0, 120), "LeftLowerArm": (-30, 0, 0), "RightLowerArm": (-30, 0, 0)}),
    (0.42, {"Hips": (-70, 0, 0), "HipsPos": (0, -0.62, -0.1), "Spine": (8, 0, 0), "Head": (15, 0, 0),
            "LeftUpperLeg": (-60, 0, -8), "RightUpperLeg": (-45, 0, 8), "LeftLowerLeg": (20, 0, 0), "RightLowerLeg": (35, 0, 0),
            "LeftUpperArm": (-60, 0, -80), "RightUpperArm": (-60, 0, 80), "LeftLowerArm": (-20, 0, 0), "RightLowerArm": (-20, 0, 0)}),
    (0.62, merge(LYING, {"LeftUpperLeg": (-25, 0, 0), "RightUpperLeg": (-15, 0, 0), "HipsPos": (0, 0.02, 0.1)})),
    (0.85, merge(LYING, {"HipsPos": (0, 0, 0.1)})),
    (1.2, merge(LYING, {"HipsPos": (0, 0, 0.1), "Head": (-10, 25, 0)})),
]

STUMBLE = [
    (0.0, {"Spine": (10, 0, 0), "LeftUpperArm": (20, 0, -9), "RightUpperArm": (-20, 0, 9),
           "LeftLowerArm": (-80, 0, 0), "RightLowerArm": (-80, 0, 0)}),
    (0.14, {"Spine": (32, 0, 0), "Chest": (12, 0, 0), "Head": (-20, 0, 0), "HipsPos": (0, -0.07, 0.03),
            "LeftUpperArm": (-95, 0, -35), "RightUpperArm": (-80, 0, 40), "LeftLowerArm": (-20, 0, 0), "RightLowerArm": (-30, 0, 0),
            "RightUpperLeg": (45, 0, 0), "RightLowerLeg": (70, 0, 0), "LeftUpperLeg": (-28, 0, 0), "LeftLowerLeg": (35, 0, 0)}),
    (0.32, {"Spine": (22, 0, 0), "Chest": (6, 0, 0), "Head": (-12, 0, 0), "HipsPos": (0, -0.04, 0.02),
            "LeftUpperArm": (-50, 0, -25), "RightUpperArm": (-60, 0, 25), "LeftLowerArm": (-40, 0, 0), "RightLowerArm": (-35, 0, 0),
            "RightUpperLeg": (-30, 0, 0), "RightLowerLeg": (50, 0, 0), "LeftUpperLeg": (20, 0, 0), "LeftLowerLeg": (30, 0, 0)}),
    (0.6, {"Spine": (10, 0, 0), "LeftUpperArm": (10, 0, -9), "RightUpperArm": (-10, 0, 9),
           "LeftLowerArm": (-75, 0, 0), "RightLowerArm": (-75, 0, 0)}),
]

STUMBLE_BACK = [
    (0.0, STAND),
    (0.16, {"Spine": (-22, 0, 0), "Chest": (-10, 0, 0), "Head": (-24, 0, 0), "HipsPos": (0, -0.03, -0.06),
            "LeftUpperArm": (-40, 0, -75), "RightUpperArm": (-30, 0, 80), "LeftLowerArm": (-30, 0, 0), "RightLowerArm": (-40, 0, 0),
            "LeftUpperLeg": (25, 0, 0), "LeftLowerLeg": (30, 0, 0), "RightUpperLeg": (-20, 0, 0), "RightLowerLeg": (15, 0, 0)}),
    (0.4, {"Spine": (8, 0, 0), "Head": (6, 0, 0), "HipsPos": (0, -0.05, -0.1),
           "LeftUpperArm": (-20, 0, -35), "RightUpperArm": (-25, 0, 35), "LeftLowerArm": (-30, 0, 0), "RightLowerArm": (-30, 0, 0),
           "LeftUpperLeg": (-15, 0, 0), "LeftLowerLeg": (35, 0, 0), "RightUpperLeg": (10, 0, 0), "RightLowerLeg": (25, 0, 0)}),
    (0.8, merge(STAND, {"HipsPos": (0, 0, -0.1)})),
]

GRAB_RIGHT = [
    (0.0, {"RightUpperArm": (2, 0, 6), "RightLowerArm": (-10, 0, 0)}),
    (0.16, {"RightShoulder": (0, 0, 12), "RightUpperArm": (-50, -10, 78), "RightLowerArm": (-15, 0, 0), "RightHand": (0, 0, -25)}),
    (0.3, {"RightShoulder": (0, 0, 8), "RightUpperArm": (-40, -10, 70), "RightLowerArm": (-70, 0, 0), "RightHand": (35, 0, 0)}),
    (0.46, {"RightShoulder": (0, 0, 0), "RightUpperArm": (25, 0, 25), "RightLowerArm": (-85, 0, 0), "RightHand": (20, 0, 0)}),
    (0.6, {"RightUpperArm": (2, 0, 6), "RightLowerArm": (-20, 0, 0)}),
]


# --- writing --------------------------------------------------------------------------------

def r2(v, digits):
    return [round(x, digits) + 0.0 for x in v]


def write_clip(name, length, loop, samples, events=()):
    """`samples`: a list of (time, pose); every bone of any pose gets a curve (rest where absent)."""
    bones = []
    for _, pose in samples:
        for b in pose:
            if b not in bones:
                bones.append(b)
    curves = []
    for b in bones:
        times = [round(t, 4) for t, _ in samples]
        if b == "HipsPos":
            values = [r2(pose.get(b, (0, 0, 0)), 4) for _, pose in samples]
            curves.append({"bone": "Hips", "times": times, "positions": values})
        else:
            values = [r2(pose.get(b, (0, 0, 0)), 2) for _, pose in samples]
            curves.append({"bone": b, "times": times, "rotations": values})
    clip = {"kind": "AnimationClip", "name": name, "length": length, "loop": loop, "curves": curves}
    if events:
        clip["events"] = [{"time": t, "function": f, "int": i} for t, f, i in events]
    lines = ["{", '  "kind": "AnimationClip",', '  "name": "%s",' % name, '  "length": %g,' % length,
             '  "loop": %s,' % ("true" if loop else "false"), '  "curves": [']
    for i, c in enumerate(curves):
        key = "positions" if "positions" in c else "rotations"
        lines.append('    { "bone": "%s", "times": %s,' % (c["bone"], json.dumps(c["times"])))
        lines.append('      "%s": %s }%s' % (key, json.dumps(c[key]), "," if i < len(curves) - 1 else ""))
    lines.append("  ]" + ("," if events else ""))
    if events:
        lines.append('  "events": [')
        for i, e in enumerate(clip["events"]):
            lines.append('    { "time": %g, "function": "%s", "int": %d }%s' % (e["time"], e["function"], e["int"],
                                                                           "," if i < len(clip["events"]) - 1 else ""))
        lines.append("  ]")
    lines.append("}")
    with open(os.path.join(CLIPS, name + ".json"), "w") as f:
        f.write("\n".join(lines) + "\n")


def loop_clip(name, length, fn, keys=12, events=()):
    samples = [(length * k / keys, fn(k / keys)) for k in range(keys)]
    samples.append((length, fn(0.0)))  # a loop's last key repeats its first
    write_clip(name, length, True, samples, events)


def oneshot_clip(name, poses, events=()):
    write_clip(name, poses[-1][0], False, poses, events)


FEET = "FeetTouch"


def main():
    os.makedirs(CLIPS, exist_ok=True)
    loop_clip("Idle", 3.0, idle)
    # Foot contacts: 1 for the left foot, 0 for the right.
    loop_clip("Running", 0.66, run, 12, [(0.0, FEET, 1), (0.33, FEET, 0)])
    loop_clip("SlowWalk", 1.3, slow_walk, 12, [(0.0, FEET, 1), (0.65, FEET, 0)])
    loop_clip("Walk1", 1.1, walk, 12)
    loop_clip("Walk2", 1.15, walk_pockets, 12)
    loop_clip("Walk3", 1.05, walk_swagger, 12)
    loop_clip("Walk4", 1.25, walk_phone, 12)
    loop_clip("IdleBot1", 4.0, idle_weight_shift, 16)
    loop_clip("IdleBot2", 4.0, idle_look_around, 16)
    loop_clip("IdleBot3", 3.5, idle_watch, 16)
    loop_clip("IdleBot4", 3.0, idle_arms_crossed, 12)
    loop_clip("IdleBot5", 2.0, idle_hands_on_hips, 16)
    loop_clip("IdleBot6", 3.0, idle_phone, 12)
    loop_clip("IdleBot7", 4.0, idle_stretch, 16)
    loop_clip("Angry1", 1.0, angry_stamp, 24)
    loop_clip("Angry2", 0.8, angry_jump, 20)
    loop_clip("Dance1", 1.2, dance_wave, 16)
    loop_clip("Dance2", 1.0, dance_disco, 16)
    loop_clip("Dance3", 0.8, dance_chicken, 16)
    loop_clip("Dance4", 1.2, dance_side_clap, 20)
    oneshot_clip("Death1", DEATH)
    oneshot_clip("Fall", FALL)
    oneshot_clip("Stumble", STUMBLE)
    oneshot_clip("Stumble2", STUMBLE_BACK)
    oneshot_clip("RightHand", GRAB_RIGHT)
    oneshot_clip("LeftHand", [(t, mirror(p)) for t, p in GRAB_RIGHT])
    write_controllers()


BASE_LOOPS = ["Idle", "Running", "SlowWalk"] + ["Walk%d" % i for i in range(1, 5)] + \
    ["IdleBot%d" % i for i in range(1, 8)] + ["Angry1", "Angry2"] + ["Dance%d" % i for i in range(1, 5)]


def controller(name, after_stumble):
    """Every trigger the game asks for, each an any-state transition; one-shots hand back."""
    states = []
    for s in BASE_LOOPS:
        states.append({"name": s, "clip": "Animations/Clips/" + s, "trigger": s,
                       "fade": 0.12 if s == "Running" else 0.25})
    states.append({"name": "Death1", "clip": "Animations/Clips/Death1", "trigger": "Death1", "fade": 0.1})
    states.append({"name": "Fall", "clip": "Animations/Clips/Fall", "trigger": "Fall", "fade": 0.08})
    for s in ("Stumble", "Stumble2"):
        states.append({"name": s, "clip": "Animations/Clips/" + s, "trigger": s, "fade": 0.08,
                       "next": {"to": after_stumble, "exitTime": 1, "fade": 0.2}})
    layers = [{"name": "Base", "weight": 1, "default": "Idle", "states": states}]
    for hand in ("LeftHand", "RightHand"):
        side = hand[:-4]
        layers.append({"name": hand, "weight": 0, "mask": [side + "Shoulder"], "default": "Empty",
                       "states": [{"name": "Empty"},
                                  {"name": hand, "clip": "Animations/Clips/" + hand, "trigger": hand, "fade": 0.06,
                                   "canTransitionToSelf": True, "next": {"to": "Empty", "exitTime": 1, "fade": 0.1}}]})
    doc = {"kind": "AnimatorController", "name": name, "layers": layers}
    lines = ["{", '  "kind": "AnimatorController",', '  "name": "%s",' % name, '  "layers": [']
    for li, layer in enumerate(layers):
        head = {k: v for k, v in layer.items() if k != "states"}
        lines.append("    {")
        for k, v in head.items():
            lines.append('      "%s": %s,' % (k, json.dumps(v)))
        lines.append('      "states": [')
        for si, s in enumerate(layer["states"]):
            lines.append("        %s%s" % (json.dumps(s), "," if si < len(layer["states"]) - 1 else ""))
        lines.append("      ]")
        lines.append("    }%s" % ("," if li < len(layers) - 1 else ""))
    lines += ["  ]", "}"]
    assert json.loads("\n".join(lines)) == doc
    with open(os.path.join(OUT, name + ".json"), "w") as f:
        f.write("\n".join(lines) + "\n")


def write_controllers():
    controller("Pedestrian", "Idle")
    controller("Cop", "Idle")
    controller("Thief", "Running")


if __name__ == "__main__":
    main()
