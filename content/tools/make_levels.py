#!/usr/bin/env python3
"""Writes the shipped level templates and everything they use.

Each level is a short story told by a list of mini-games; LEVELS below describes it
compactly (the set, the two people, the hand, the mini-games in play order, the endings).
This script turns that into:

  levels/levelN.json                  the template (Level, MiniGamesController, views, figures)
  materials/levels/backgroundN.json   the level's background gradient (UI/Gradient corners)
  materials/levels/<colour>.json      figure and prop colours
  clips/levels/*.json                 cut, fingers, hand, tongue and ending animations
  controllers/levels/*.json           their animation controllers

Run from anywhere: python3 content/tools/make_levels.py. Output is deterministic.
"""
import json
import math
from pathlib import Path

CONTENT = Path(__file__).resolve().parent.parent

# ---------------------------------------------------------------- colours

PALETTE = {
    "skin_light": "#f1c6a3", "skin_tan": "#d49a6a", "skin_dark": "#8a5a3c",
    "hair_brown": "#5b3a21", "hair_black": "#232126", "hair_blond": "#e6c25e", "hair_red": "#b2462a",
    "hair_grey": "#a3a3a3",
    "eye": "#1a1a1f", "mouth": "#7e2424", "tongue": "#ff6d8c", "cheek": "#f08a8a",
    "suit_black": "#2a2b35", "dress_white": "#f5f3ef", "shirt_white": "#ececec", "shirt_red": "#c8322e",
    "shirt_blue": "#3b6fd1", "shirt_green": "#3f9a4f", "shirt_yellow": "#f2c230", "shirt_orange": "#ef7d2d",
    "dress_purple": "#8e4fc4", "dress_pink": "#ef6fa6", "dress_teal": "#2aa39b", "coat_white": "#f7f9fb",
    "scrubs_green": "#5fb89a", "overalls_blue": "#2f5fa5", "pants_dark": "#2f3242", "pants_blue": "#3d4f86",
    "pants_brown": "#6b4a2f", "shoe": "#1e1e1e",
    "wood": "#b07a45", "wood_dark": "#6f4626", "cake_cream": "#fbe9c6", "cake_pink": "#f7a8c4",
    "icing_white": "#ffffff", "steel": "#c9ced6", "handle_black": "#222222", "gold": "#f2c037",
    "rope": "#c9a46a", "hay": "#e3c45a", "sack": "#b99b6b", "leaf": "#3f8f3a", "leaf_light": "#6cbf4a",
    "trunk": "#7a5230", "cloud_grey": "#8d939c", "heart_red": "#e8334a", "gift_blue": "#3a8ee6",
    "ribbon_red": "#e23b3b", "balloon_red": "#f0464f", "balloon_yellow": "#ffd23f", "balloon_blue": "#4aa8ff",
    "balloon_green": "#5bd16b", "sofa": "#7b5ea7", "cushion": "#f1d36b", "bed_sheet": "#dbe9f5",
    "monitor": "#30343d", "screen_green": "#6fe3a1", "barn_red": "#b2322c", "roof_grey": "#5b5f66",
    "fence": "#d8c3a0", "candle": "#ffffff", "flame": "#ffb020", "vase": "#6fa8dc", "flower_pink": "#ff7eb6",
    "flower_white": "#fff6e8", "baby_blanket": "#9fd3ff",
    "floor_wood": "#c89b6d", "floor_grass": "#79b85a", "floor_tile": "#e4e9ee", "floor_carpet": "#c7a3c9",
    "floor_party": "#f2d7a0", "floor_dirt": "#a98a5e",
    "wall_pink": "#f9d8e4", "wall_mint": "#d5f2e6", "wall_sky": "#bfe3f7", "wall_clinic": "#eaf4fb",
    "wall_party": "#fff0b8", "wall_sunrise": "#ffd9b0",
}

USED_MATERIALS = set()


def hex_rgba(h, a=1.0):
    h = h.lstrip("#")
    return [round(int(h[i:i + 2], 16) / 255, 4) for i in (0, 2, 4)] + [a]


def mat(name):
    if name not in PALETTE:
        raise KeyError("no colour " + name)
    USED_MATERIALS.add(name)
    return {"asset": "materials/levels/" + name + ".json"}


# ---------------------------------------------------------------- nodes

def r4(v):
    return [round(float(x), 4) for x in v]


def node(name, pos=None, rot=None, scale=None, scripts=None, children=None, active=True):
    n = {"name": name}
    if not active:
        n["active"] = False
    if pos is not None:
        n["position"] = r4(pos)
    if rot is not None:
        n["rotation"] = r4(rot)
    if scale is not None:
        n["scale"] = r4(scale if isinstance(scale, (list, tuple)) else (scale, scale, scale))
    if scripts:
        n["scripts"] = scripts
    if children:
        n["children"] = [c for c in children if c]
    return n


def mesh(name, prim, colour, pos=(0, 0, 0), rot=None, scale=None, children=None, active=True):
    return node(name, pos, rot, scale, [
        {"type": "MeshFilter", "fields": {"primitive": prim}},
        {"type": "MeshRenderer", "fields": {"materials": [mat(colour)]}},
    ], children, active)


def script(type_, **fields):
    s = {"type": type_}
    if fields:
        s["fields"] = fields
    return s


def ref(root, path, script_type=None):
    r = {"node": root + "/" + path}
    if script_type:
        r["script"] = script_type
    return r


def animator(controller):
    return script("Animator", controller={"asset": "controllers/levels/" + controller + ".json"})


def add(a, b):
    return [a[i] + b[i] for i in range(3)]


def look_at(eye, target):
    """Euler degrees (x pitch down-positive, y yaw right-positive) that point +Z from eye at target."""
    d = [target[i] - eye[i] for i in range(3)]
    yaw = math.degrees(math.atan2(d[0], d[2]))
    pitch = -math.degrees(math.atan2(d[1], math.hypot(d[0], d[2])))
    return [pitch, yaw, 0]


def view(name, eye, target):
    return node(name, eye, look_at(eye, target))


# ---------------------------------------------------------------- people

# A person stands on its origin and faces -Z (the camera). Heights at scale 1.
HEAD_Y = 1.72
SHOULDER_Y = 1.45
BELLY = (0, 1.08, -0.17)
ARM_POSES = {"stand": (-8, 8), "up": (-150, 150), "wave": (-8, 140), "hips": (-35, 35), "sad": (-3, 3),
             "hold": (-40, 40), "point": (-8, 75)}


def person(name, look, pos=(0, 0, 0), yaw=0, pose="stand", scale=1.0, tongue=False, head_pitch=0,
           props=(), active=True, scripts=None):
    skin = look["skin"]
    top = look["top"]
    bottom = look.get("bottom", "pants_dark")
    kind = look.get("kind", "man")
    parts = [
        mesh("LegL", "capsule", bottom, (-0.1, 0.42, 0), scale=(0.16, 0.42, 0.16)),
        mesh("LegR", "capsule", bottom, (0.1, 0.42, 0), scale=(0.16, 0.42, 0.16)),
        mesh("ShoeL", "cube", "shoe", (-0.1, 0.04, -0.04), scale=(0.15, 0.08, 0.24)),
        mesh("ShoeR", "cube", "shoe", (0.1, 0.04, -0.04), scale=(0.15, 0.08, 0.24)),
        mesh("Body", "capsule", top, (0, 1.15, 0), scale=(0.44, 0.38, 0.32)),
    ]
    if kind == "woman":
        parts.append(mesh("Skirt", "cylinder", look.get("skirt", top), (0, 0.82, 0), scale=(0.52, 0.2, 0.42)))
    if look.get("pregnant"):
        parts.append(mesh("Belly", "sphere", top, BELLY, scale=(0.4, 0.38, 0.36)))
    if look.get("coat"):
        parts.append(mesh("Coat", "cube", look["coat"], (0, 1.0, 0.02), scale=(0.5, 0.55, 0.3)))
    if look.get("tie"):
        parts.append(mesh("Tie", "cube", look["tie"], (0, 1.3, -0.165), scale=(0.06, 0.22, 0.02)))
    if look.get("straps"):
        parts.append(mesh("StrapL", "cube", look["straps"], (-0.1, 1.25, -0.16), scale=(0.05, 0.4, 0.02)))
        parts.append(mesh("StrapR", "cube", look["straps"], (0.1, 1.25, -0.16), scale=(0.05, 0.4, 0.02)))
    la, ra = ARM_POSES[pose]
    for side, x, angle in (("L", -0.27, la), ("R", 0.27, ra)):
        parts.append(node("Arm" + side, (x, SHOULDER_Y, 0), (0, 0, angle), children=[
            mesh("Sleeve", "capsule", look.get("sleeve", top), (0, -0.28, 0), scale=(0.13, 0.3, 0.13)),
            mesh("Hand", "sphere", skin, (0, -0.6, 0), scale=0.14),
        ]))
    head = [
        mesh("Skull", "sphere", skin, scale=0.36),
        mesh("EyeL", "sphere", "eye", (-0.07, 0.03, -0.16), scale=0.055),
        mesh("EyeR", "sphere", "eye", (0.07, 0.03, -0.16), scale=0.055),
        mesh("Mouth", "cube", "mouth", (0, -0.075, -0.165), scale=(0.1, 0.025, 0.02)),
    ]
    hair = look.get("hair")
    style = look.get("hairstyle", "short")
    if hair and style != "bald":
        head.append(mesh("Hair", "sphere", hair, (0, 0.07, 0.035), scale=(0.39, 0.3, 0.37)))
        if style == "long":
            head.append(mesh("HairBack", "cube", hair, (0, -0.12, 0.12), scale=(0.36, 0.34, 0.14)))
        if style == "bun":
            head.append(mesh("Bun", "sphere", hair, (0, 0.2, 0.1), scale=0.17))
    if look.get("beard"):
        head.append(mesh("Beard", "sphere", look["beard"], (0, -0.1, -0.08), scale=(0.3, 0.2, 0.22)))
        head[3]["position"] = r4((0, -0.07, -0.2))
    if look.get("hat") == "veil":
        head.append(mesh("Veil", "cube", "dress_white", (0, 0.0, 0.17), scale=(0.34, 0.5, 0.03)))
        head.append(mesh("Tiara", "cube", "gold", (0, 0.2, -0.05), scale=(0.22, 0.04, 0.04)))
    if look.get("hat") == "cap":
        head.append(mesh("Cap", "cylinder", look.get("hatColour", "shirt_red"), (0, 0.16, 0), scale=(0.38, 0.05, 0.38)))
        head.append(mesh("Peak", "cube", look.get("hatColour", "shirt_red"), (0, 0.12, -0.2), scale=(0.26, 0.02, 0.14)))
    if look.get("hat") == "straw":
        head.append(mesh("Brim", "cylinder", "hay", (0, 0.12, 0), scale=(0.62, 0.015, 0.62)))
        head.append(mesh("Crown", "cylinder", "hay", (0, 0.2, 0), scale=(0.34, 0.08, 0.34)))
    if look.get("glasses"):
        head.append(mesh("Glasses", "cube", "handle_black", (0, 0.03, -0.175), scale=(0.26, 0.03, 0.02)))
    if tongue:
        head.append(node("Tongue", (0, -0.08, -0.17), scale=(1, 1, 0.01), children=[
            mesh("Tip", "cube", "tongue", (0, -0.01, -0.1), scale=(0.075, 0.025, 0.2))]))
    parts.append(node("Head", (0, HEAD_Y, 0), (head_pitch, 0, 0), children=head))
    parts += list(props)
    return node(name, pos, (0, yaw, 0), None if scale == 1.0 else scale, scripts, parts, active)


def baby(name, pos, yaw=0, active=True, scripts=None):
    return node(name, pos, (0, yaw, 0), None, scripts, [
        mesh("Blanket", "capsule", "baby_blanket", (0, 0.18, 0), (0, 0, 90), (0.3, 0.22, 0.28)),
        mesh("Face", "sphere", "skin_light", (-0.25, 0.22, -0.02), scale=0.22),
        mesh("EyeL", "sphere", "eye", (-0.3, 0.25, -0.12), scale=0.035),
        mesh("EyeR", "sphere", "eye", (-0.22, 0.25, -0.12), scale=0.035),
    ], active)


def heart(name, pos, size=0.3, active=True):
    s = size
    return node(name, pos, None, None, None, [
        mesh("L", "sphere", "heart_red", (-0.28 * s, 0.2 * s, 0), scale=0.62 * s),
        mesh("R", "sphere", "heart_red", (0.28 * s, 0.2 * s, 0), scale=0.62 * s),
        mesh("Tip", "cube", "heart_red", (0, -0.12 * s, 0), (0, 0, 45), (0.62 * s, 0.62 * s, 0.5 * s)),
    ], active)


def cloud(name, pos):
    return node(name, pos, children=[
        mesh("A", "sphere", "cloud_grey", (-0.18, 0, 0), scale=(0.34, 0.26, 0.26)),
        mesh("B", "sphere", "cloud_grey", (0.05, 0.06, 0), scale=(0.38, 0.32, 0.3)),
        mesh("C", "sphere", "cloud_grey", (0.26, -0.01, 0), scale=(0.3, 0.24, 0.24)),
    ])


# ---------------------------------------------------------------- set pieces

def room(floor, wall, size=14):
    return [
        mesh("Floor", "plane", floor, (0, 0, 2), scale=(size / 10, 1, size / 10)),
        mesh("Wall", "cube", wall, (0, 3.5, 4.2), scale=(size, 7, 0.2)),
    ]


def table(name, pos, w=1.4, d=0.75, colour="wood"):
    legs = [mesh("Leg%d" % i, "cylinder", "wood_dark", (sx * (w / 2 - 0.08), 0.37, sz * (d / 2 - 0.08)),
                 scale=(0.06, 0.37, 0.06)) for i, (sx, sz) in enumerate(((-1, -1), (1, -1), (-1, 1), (1, 1)))]
    return node(name, pos, children=[mesh("Top", "cube", colour, (0, 0.76, 0), scale=(w, 0.05, d))] + legs)


def tree(name, pos, h=2.6):
    return node(name, pos, children=[
        mesh("Trunk", "cylinder", "trunk", (0, h / 2, 0), scale=(0.28, h / 2, 0.28)),
        mesh("Crown", "sphere", "leaf", (0, h + 0.3, 0), scale=(1.4, 1.2, 1.4)),
        mesh("Crown2", "sphere", "leaf_light", (0.35, h + 0.7, -0.2), scale=0.8),
    ])


def balloon(name, pos, colour):
    return node(name, pos, children=[
        mesh("Ball", "sphere", colour, (0, 1.55, 0), scale=(0.3, 0.36, 0.3)),
        mesh("String", "cylinder", "shirt_white", (0, 0.7, 0), scale=(0.01, 0.7, 0.01)),
    ])


def gift(name, pos, colour="gift_blue", size=0.3):
    s = size
    return node(name, pos, children=[
        mesh("Box", "cube", colour, (0, s / 2, 0), scale=s),
        mesh("BandX", "cube", "ribbon_red", (0, s / 2, 0), scale=(s * 1.02, s * 1.02, s * 0.2)),
        mesh("BandZ", "cube", "ribbon_red", (0, s / 2, 0), scale=(s * 0.2, s * 1.02, s * 1.02)),
    ])


def vase(name, pos):
    return node(name, pos, children=[
        mesh("Pot", "cylinder", "vase", (0, 0.1, 0), scale=(0.12, 0.1, 0.12)),
        mesh("Stem", "cylinder", "leaf", (0, 0.3, 0), scale=(0.015, 0.12, 0.015)),
        mesh("Bloom", "sphere", "flower_pink", (0, 0.44, 0), scale=0.12),
    ])


def sofa(name, pos):
    return node(name, pos, children=[
        mesh("Seat", "cube", "sofa", (0, 0.25, 0), scale=(1.8, 0.4, 0.7)),
        mesh("Back", "cube", "sofa", (0, 0.65, 0.3), scale=(1.8, 0.6, 0.18)),
        mesh("ArmL", "cube", "sofa", (-0.95, 0.45, 0), scale=(0.18, 0.5, 0.7)),
        mesh("ArmR", "cube", "sofa", (0.95, 0.45, 0), scale=(0.18, 0.5, 0.7)),
        mesh("Cushion", "cube", "cushion", (0.5, 0.55, 0.15), (10, 0, 10), (0.35, 0.35, 0.12)),
    ])


def fence(name, pos, n=7):
    parts = [mesh("Post%d" % i, "cube", "fence", (i * 0.6 - (n - 1) * 0.3, 0.45, 0), scale=(0.1, 0.9, 0.1))
             for i in range(n)]
    parts.append(mesh("RailTop", "cube", "fence", (0, 0.75, 0), scale=((n - 1) * 0.6 + 0.2, 0.08, 0.05)))
    parts.append(mesh("RailLow", "cube", "fence", (0, 0.35, 0), scale=((n - 1) * 0.6 + 0.2, 0.08, 0.05)))
    return node(name, pos, children=parts)


def barn(name, pos):
    return node(name, pos, children=[
        mesh("Walls", "cube", "barn_red", (0, 1.2, 0), scale=(3, 2.4, 2)),
        mesh("RoofL", "cube", "roof_grey", (-0.8, 2.8, 0), (0, 0, 35), (1.9, 0.12, 2.1)),
        mesh("RoofR", "cube", "roof_grey", (0.8, 2.8, 0), (0, 0, -35), (1.9, 0.12, 2.1)),
        mesh("Door", "cube", "shirt_white", (0, 0.8, -1.01), scale=(0.9, 1.6, 0.02)),
    ])


def clinic_bed(name, pos):
    return node(name, pos, children=[
        mesh("Frame", "cube", "steel", (0, 0.45, 0), scale=(0.8, 0.12, 1.9)),
        mesh("Sheet", "cube", "bed_sheet", (0, 0.56, 0), scale=(0.78, 0.1, 1.88)),
        mesh("Pillow", "cube", "shirt_white", (0, 0.65, 0.75), scale=(0.6, 0.1, 0.3)),
        mesh("LegA", "cylinder", "steel", (-0.35, 0.2, -0.85), scale=(0.04, 0.2, 0.04)),
        mesh("LegB", "cylinder", "steel", (0.35, 0.2, -0.85), scale=(0.04, 0.2, 0.04)),
        mesh("LegC", "cylinder", "steel", (-0.35, 0.2, 0.85), scale=(0.04, 0.2, 0.04)),
        mesh("LegD", "cylinder", "steel", (0.35, 0.2, 0.85), scale=(0.04, 0.2, 0.04)),
    ])


def monitor(name, pos):
    return node(name, pos, children=[
        mesh("Stand", "cylinder", "steel", (0, 0.6, 0), scale=(0.04, 0.6, 0.04)),
        mesh("Screen", "cube", "monitor", (0, 1.35, 0), scale=(0.6, 0.42, 0.06)),
        mesh("Trace", "cube", "screen_green", (0, 1.35, -0.035), scale=(0.45, 0.03, 0.01)),
    ])


# ---------------------------------------------------------------- things to cut
# Each returns (node, clip curves before and after the cut, cut view target). The cut object
# sits at `at`; the tool runs through it in `length` seconds and the loose piece moves after.

def cut_cake(at, length):
    cake = node("CutObject", at, children=[
        mesh("Plate", "cylinder", "shirt_white", (0, 0.01, 0), scale=(0.62, 0.01, 0.5)),
        node("PieceA", (-0.13, 0, 0), children=[
            mesh("Sponge", "cube", "cake_cream", (0, 0.12, 0), scale=(0.26, 0.22, 0.34)),
            mesh("Icing", "cube", "cake_pink", (0, 0.245, 0), scale=(0.27, 0.04, 0.35)),
            mesh("Cherry", "sphere", "shirt_red", (-0.05, 0.29, 0), scale=0.06)]),
        node("PieceB", (0.13, 0, 0), children=[
            mesh("Sponge", "cube", "cake_cream", (0, 0.12, 0), scale=(0.26, 0.22, 0.34)),
            mesh("Icing", "cube", "cake_pink", (0, 0.245, 0), scale=(0.27, 0.04, 0.35)),
            mesh("Cherry", "sphere", "shirt_red", (0.05, 0.29, 0), scale=0.06)]),
        node("Tool", (0, 0.5, -0.02), (0, 0, 0), children=[
            mesh("Blade", "cube", "steel", (0, -0.1, 0), scale=(0.015, 0.16, 0.4)),
            mesh("Handle", "cube", "handle_black", (0, 0.02, -0.28), scale=(0.03, 0.05, 0.18))]),
    ])
    curves = [
        ("Tool", "localPosition.y", [[0, 0.5], [length, 0.1]]),
        ("Tool", "localPosition.z", saw_keys(length, -0.02, 0.05, 6)),
        ("PieceB", "localPosition.x", [[0, 0.13], [length, 0.13], [length + 0.5, 0.3]]),
        ("PieceB", "localEulerAngles.z", [[0, 0], [length, 0], [length + 0.5, -12]]),
        ("Tool", "localPosition.x", [[0, 0], [length, 0], [length + 0.4, -0.45]]),
    ]
    return cake, curves, add(at, (0, 0.2, 0))


def cut_log(at, length):
    log = node("CutObject", at, children=[
        node("Horse", children=[
            mesh("LegA", "cube", "wood_dark", (-0.3, 0.3, -0.15), (20, 0, 0), (0.06, 0.65, 0.06)),
            mesh("LegB", "cube", "wood_dark", (-0.3, 0.3, 0.15), (-20, 0, 0), (0.06, 0.65, 0.06)),
            mesh("LegC", "cube", "wood_dark", (0.3, 0.3, -0.15), (20, 0, 0), (0.06, 0.65, 0.06)),
            mesh("LegD", "cube", "wood_dark", (0.3, 0.3, 0.15), (-20, 0, 0), (0.06, 0.65, 0.06))]),
        node("PieceA", (-0.25, 0.72, 0), children=[
            mesh("Wood", "cylinder", "trunk", (0, 0, 0), (0, 0, 90), (0.24, 0.35, 0.24)),
            mesh("Ring", "cylinder", "cake_cream", (-0.351, 0, 0), (0, 0, 90), (0.2, 0.002, 0.2))]),
        node("PieceB", (0.3, 0.72, 0), children=[
            mesh("Wood", "cylinder", "trunk", (0, 0, 0), (0, 0, 90), (0.24, 0.2, 0.24)),
            mesh("Ring", "cylinder", "cake_cream", (0.201, 0, 0), (0, 0, 90), (0.2, 0.002, 0.2))]),
        node("Tool", (0.1, 1.08, 0), children=[
            mesh("Blade", "cube", "steel", (0, -0.08, 0), scale=(0.012, 0.16, 0.7)),
            mesh("Handle", "cube", "wood_dark", (0, 0, -0.42), scale=(0.04, 0.16, 0.14))]),
    ])
    curves = [
        ("Tool", "localPosition.y", [[0, 1.08], [length, 0.62]]),
        ("Tool", "localPosition.z", saw_keys(length, 0, 0.18, 8)),
        ("PieceB", "localPosition.y", [[0, 0.72], [length, 0.72], [length + 0.45, 0.12]]),
        ("PieceB", "localPosition.x", [[0, 0.3], [length, 0.3], [length + 0.45, 0.55]]),
        ("PieceB", "localEulerAngles.z", [[0, 0], [length, 0], [length + 0.45, -40]]),
        ("Tool", "localPosition.x", [[0, 0.1], [length, 0.1], [length + 0.4, -0.3]]),
    ]
    return log, curves, add(at, (0, 0.75, 0))


def cut_rope(at, length):
    rope = node("CutObject", at, children=[
        mesh("Beam", "cube", "wood_dark", (0, 2.2, 0), scale=(1.4, 0.14, 0.14)),
        mesh("PostL", "cube", "wood_dark", (-0.65, 1.1, 0), scale=(0.12, 2.2, 0.12)),
        mesh("PostR", "cube", "wood_dark", (0.65, 1.1, 0), scale=(0.12, 2.2, 0.12)),
        mesh("RopeTop", "cylinder", "rope", (0, 1.9, 0), scale=(0.035, 0.3, 0.035)),
        node("PieceB", (0, 0, 0), children=[
            mesh("RopeLow", "cylinder", "rope", (0, 1.45, 0), scale=(0.035, 0.15, 0.035)),
            mesh("Sack", "sphere", "sack", (0, 1.1, 0), scale=(0.42, 0.5, 0.38)),
            mesh("Tie", "cylinder", "rope", (0, 1.33, 0), scale=(0.12, 0.03, 0.12))]),
        node("Tool", (-0.35, 1.6, -0.05), children=[
            mesh("BladeA", "cube", "steel", (0, 0, 0), (0, 0, 12), (0.3, 0.03, 0.01)),
            mesh("BladeB", "cube", "steel", (0, 0, -0.012), (0, 0, -12), (0.3, 0.03, 0.01)),
            mesh("Grip", "sphere", "shirt_red", (-0.19, 0, 0), scale=(0.1, 0.1, 0.03))]),
    ])
    curves = [
        ("Tool", "localPosition.x", [[0, -0.35], [length, 0.02]]),
        ("Tool", "localEulerAngles.z", saw_keys(length, 0, 10, 5)),
        ("PieceB", "localPosition.y", [[0, 0], [length, 0], [length + 0.45, -0.85]]),
        ("PieceB", "localEulerAngles.z", [[0, 0], [length, 0], [length + 0.45, 15]]),
        ("Tool", "localPosition.y", [[0, 1.6], [length, 1.6], [length + 0.4, 1.9]]),
    ]
    return rope, curves, add(at, (0, 1.5, 0))


def cut_ribbon(at, length):
    box = node("CutObject", at, children=[
        mesh("Box", "cube", "gift_blue", (0, 0.18, 0), scale=(0.4, 0.36, 0.4)),
        mesh("BandZ", "cube", "ribbon_red", (0, 0.18, 0), scale=(0.08, 0.365, 0.405)),
        node("PieceB", (0, 0, 0), children=[
            mesh("Lid", "cube", "gift_blue", (0, 0.39, 0), scale=(0.44, 0.07, 0.44)),
            mesh("Bow", "sphere", "ribbon_red", (0, 0.46, 0), scale=(0.16, 0.09, 0.1))]),
        mesh("Ribbon", "cube", "ribbon_red", (0, 0.6, -0.2), scale=(0.05, 0.5, 0.01)),
        node("Tool", (-0.3, 0.7, -0.24), children=[
            mesh("BladeA", "cube", "steel", (0, 0, 0), (0, 0, 12), (0.26, 0.025, 0.01)),
            mesh("BladeB", "cube", "steel", (0, 0, -0.012), (0, 0, -12), (0.26, 0.025, 0.01)),
            mesh("Grip", "sphere", "shirt_orange", (-0.17, 0, 0), scale=(0.09, 0.09, 0.03))]),
    ])
    curves = [
        ("Tool", "localPosition.x", [[0, -0.3], [length, 0.03]]),
        ("Tool", "localEulerAngles.z", saw_keys(length, 0, 10, 5)),
        ("Ribbon", "localScale.y", [[0, 0.5], [length, 0.5], [length + 0.2, 0.01]]),
        ("PieceB", "localPosition.y", [[0, 0], [length, 0], [length + 0.4, 0.45]]),
        ("PieceB", "localEulerAngles.z", [[0, 0], [length, 0], [length + 0.4, 25]]),
        ("Tool", "localPosition.y", [[0, 0.7], [length, 0.7], [length + 0.4, 0.95]]),
    ]
    return box, curves, add(at, (0, 0.4, 0))


CUTTERS = {"cake": cut_cake, "log": cut_log, "rope": cut_rope, "ribbon": cut_ribbon}


def saw_keys(length, base, amp, strokes):
    keys = [[0, base]]
    for i in range(1, strokes + 1):
        keys.append([length * i / (strokes + 1), base + (amp if i % 2 else -amp)])
    keys.append([length, base])
    return keys


# ---------------------------------------------------------------- the hand
# The player's right hand, seen from its back: thumb on the left, then Finger1 (index) to
# Finger4 (little finger). Each finger node carries its box collider and FingerController.

HAND_SCALE = 0.5
FINGERS = [(-0.42, 0.56), (-0.14, 0.62), (0.14, 0.58), (0.42, 0.46)]  # x, length


def hand(root, rest, right_finger):
    fingers = []
    for i, (x, length) in enumerate(FINGERS):
        fingers.append(node("Finger%d" % (i + 1), (x, 0.42, 0), scripts=[
            script("BoxCollider", size=r4((0.22, length + 0.08, 0.24)), center=r4((0, length / 2, 0))),
            script("FingerController", fingerType=i, isCorrectFinger=(i + 1 == right_finger)),
        ], children=[
            mesh("Bone", "capsule", "skin_light", (0, length / 2, 0), scale=(0.2, length / 2, 0.2)),
            mesh("Nail", "cube", "cake_cream", (0, length - 0.07, 0.09), scale=(0.12, 0.1, 0.02)),
        ]))
    tap_fx = node("TapFx", (0, 1.0, 0.05), (-90, 0, 0), scripts=[particles("flower_white", 0.5, 18, 2.2, 0.07)])
    belly_fx = node("BellyFx", (0, 0.35, 0.25), (0, 0, 0), scripts=[particles("heart_red", 0.6, 24, 2.0, 0.09)])
    return node("Hand", rest, scale=HAND_SCALE, scripts=[
        animator(root.lower() + "_hand"),
        script("HandAnimatorController"),
        script("HandTap", _enabled=True, _fingerTapEffect=ref(root, "Hand/TapFx", "ParticleSystem"),
               _bellyTapEffect=ref(root, "Hand/BellyFx", "ParticleSystem")),
    ], children=[
        mesh("Palm", "cube", "skin_light", (0, 0.2, 0), scale=(1.08, 0.5, 0.26)),
        mesh("Knuckles", "capsule", "skin_light", (0, 0.42, 0), (0, 0, 90), (0.24, 0.54, 0.26)),
        node("Thumb", (-0.56, 0.12, -0.02), (0, 0, 35), children=[
            mesh("Bone", "capsule", "skin_light", (0, 0.2, 0), scale=(0.21, 0.2, 0.21))]),
        mesh("Wrist", "capsule", "shirt_blue", (0, -0.35, 0), scale=(0.72, 0.42, 0.34)),
        mesh("Cuff", "cylinder", "shirt_white", (0, -0.02, 0), scale=(0.76, 0.05, 0.36)),
    ] + fingers + [tap_fx, belly_fx])


def particles(colour, duration, count, speed, size, lifetime=0.8, gravity=0.4, shape=1, angle=35):
    return script("ParticleSystem", playOnAwake=False, looping=False, duration=duration, startLifetime=lifetime,
                  startSpeed=speed, startSize=size, startColor=hex_rgba(PALETTE[colour]), gravityModifier=gravity,
                  simulationSpace=1, rateOverTime=0, bursts=[{"time": 0, "count": count}], shape=shape,
                  shapeAngle=angle, shapeRadius=0.1)


def confetti(root, pos):
    colours = ["balloon_red", "balloon_yellow", "balloon_blue", "balloon_green", "flower_pink"]
    kids = [node("Bits%d" % i, (0, 0, 0), scripts=[
        particles(c, 1.0, 45, 4.5, 0.09, lifetime=3.0, gravity=0.45, angle=40)]) for i, c in enumerate(colours[1:])]
    return node("Confetti", pos, (-90, 0, 0),
                scripts=[particles(colours[0], 1.0, 45, 4.5, 0.09, lifetime=3.0, gravity=0.45, angle=40)],
                children=kids)


# ---------------------------------------------------------------- clips and controllers

CLIPS = {}
CONTROLLERS = {}


def clip(name, length, curves=(), events=(), loop=False):
    """curves: (path, property, keys[, mode]); a property "script:Type:field" animates a script field."""
    out = []
    for c in curves:
        path, prop, keys = c[0], c[1], c[2]
        cv = {"path": path}
        if prop.startswith("script:"):
            _, type_, field = prop.split(":")
            cv.update(script=type_, field=field)
        else:
            cv["property"] = prop
        cv["keys"] = [[round(t, 4), round(v, 4)] for t, v in keys]
        cv["mode"] = c[3] if len(c) > 3 else "linear"
        out.append(cv)
    c = {"kind": "clip", "length": round(length, 4), "loop": loop}
    if out:
        c["curves"] = out
    if events:
        c["events"] = [dict(e) for e in events]
    CLIPS[name] = c
    return "clips/levels/" + name + ".json"


def controller(name, params, states, default, transitions=()):
    CONTROLLERS[name] = {"kind": "controller", "parameters": params, "states": states, "defaultState": default,
                         "transitions": list(transitions)}
    return name


def shared_controllers():
    controller("still", [], [{"name": "Idle", "loop": True}], "Idle")
    # Happy figures bounce with their arms up; the sad one lets its head hang.
    clip("celebrate", 0.6, [
        ("", "localPosition.y", [[0, 0], [0.3, 0.18], [0.6, 0]]),
        ("ArmL", "localEulerAngles.z", [[0, -150], [0.3, -125], [0.6, -150]]),
        ("ArmR", "localEulerAngles.z", [[0, 150], [0.3, 125], [0.6, 150]]),
    ], loop=True)
    controller("celebrate", [], [{"name": "Celebrate", "clip": "clips/levels/celebrate.json", "loop": True}], "Celebrate")
    clip("sulk", 2.4, [
        ("Head", "localEulerAngles.x", [[0, -22], [1.2, -30], [2.4, -22]]),
        ("Head", "localEulerAngles.y", [[0, 0], [0.6, -8], [1.8, 8], [2.4, 0]]),
    ], loop=True)
    controller("sulk", [], [{"name": "Sulk", "clip": "clips/levels/sulk.json", "loop": True}], "Sulk")
    clip("sway", 2.0, [
        ("Head", "localEulerAngles.z", [[0, -4], [1.0, 4], [2.0, -4]]),
    ], loop=True)
    controller("sway", [], [{"name": "Sway", "clip": "clips/levels/sway.json", "loop": True}], "Sway")
    for i, (x, length) in enumerate(FINGERS):
        n = i + 1
        clip("hand_finger%d" % n, 0.7, [
            ("Finger%d" % n, "localEulerAngles.x", [[0, 0], [0.3, 55], [0.7, 0]]),
            ("Finger%d" % n, "localScale.y", [[0, 1], [0.3, 1.15], [0.7, 1]]),
        ], events=[
            {"time": 0.3, "op": "PlayFingerAnimation", "arg": i, "script": "HandAnimatorController"},
            {"time": 0.3, "op": "PlayFingerTapEffect", "script": "HandTap"},
        ])


def hand_controller(level, rest, contact):
    """The hand: finger states from the shared clips and this level's push towards `contact`."""
    name = level.lower() + "_hand"
    keys = lambda a, b: [[0, a], [0.45, b], [0.85, b], [1.4, a]]
    clip(name + "_push", 1.4, [
        ("", "localPosition.x", keys(rest[0], contact[0])),
        ("", "localPosition.y", keys(rest[1], contact[1])),
        ("", "localPosition.z", keys(rest[2], contact[2])),
        ("", "localEulerAngles.x", [[0, 0], [0.45, 15], [0.6, 5], [0.85, 15], [1.4, 0]]),
    ], events=[{"time": 0.45, "op": "PlayBellyTapEffect", "script": "HandTap"}])
    triggers = ["Finger_1", "Finger_2", "Finger_3", "Finger_4", "Tongue"]
    states = [{"name": "Idle", "loop": True}]
    states += [{"name": "Finger_%d" % n, "clip": "clips/levels/hand_finger%d.json" % n} for n in range(1, 5)]
    states.append({"name": "Push", "clip": "clips/levels/" + name + "_push.json"})
    trans = [{"from": "any", "to": t if t != "Tongue" else "Push", "conditions": [{"param": t}]} for t in triggers]
    trans += [{"from": s, "to": "Idle", "exitTime": 1} for s in ("Finger_1", "Finger_2", "Finger_3", "Finger_4", "Push")]
    controller(name, [{"name": t, "type": "trigger"} for t in triggers], states, "Idle", trans)


# ---------------------------------------------------------------- mini-games

def build_cut(level, step, cast):
    length = 2.4
    obj, curves, target = CUTTERS[step["object"]](step["at"], length)
    end = length + 0.6  # t is 1 for 0.6 s before the completion event
    name = level.lower() + "_cut"
    clip(name, end, [("", "script:CutMinigame:t", [[0, 0], [length, 1]])] +
         [("CutObject/" + p, prop, k) for p, prop, k in curves],
         events=[{"time": end, "op": "CompleteMiniGame"}])
    controller(name, [{"name": "Speed", "type": "float", "default": 0}],
               [{"name": "Cut", "clip": "clips/levels/" + name + ".json", "speedParameter": "Speed", "loop": False}], "Cut")
    actors = [cast_person(cast, r, pose=step.get("pose", "stand"), scripts=[animator("sway")]) for r in step.get("actors", ())]
    eye = add(target, step.get("eye", (0.25, 0.7, -1.85)))
    return "Cut", "CutMinigame", name, {}, [obj] + actors, view("Cut", eye, target)


def build_fingers(level, step, cast, hand_rest):
    role = step["actor"]
    name = level.lower() + "_fingers"
    prize = step.get("prize", "heart")
    head = role + "/Head"
    clip(name + "_intro", 0.8, [
        (role + "/ArmR", "localEulerAngles.z", [[0, 8], [0.3, 130], [0.5, 100], [0.8, 8]]),
        (head, "localEulerAngles.z", [[0, 0], [0.4, 10], [0.8, 0]]),
    ], events=[{"time": 0.8, "op": "StartCatchRaycast"}])
    clip(name + "_wrong", 0.9, [
        (head, "localEulerAngles.y", [[0, 0], [0.2, -28], [0.45, 28], [0.7, -20], [0.9, 0]]),
        (role + "/ArmL", "localEulerAngles.z", [[0, -8], [0.3, -40], [0.9, -8]]),
        (role + "/ArmR", "localEulerAngles.z", [[0, 8], [0.3, 40], [0.9, 8]]),
    ])
    clip(name + "_right", 2.2, [
        (role, "localPosition.y", [[0, 0], [0.3, 0.25], [0.6, 0], [0.9, 0.25], [1.2, 0]]),
        (role + "/ArmL", "localEulerAngles.z", [[0, -8], [0.3, -150], [1.6, -150], [2.2, -8]]),
        (role + "/ArmR", "localEulerAngles.z", [[0, 8], [0.3, 150], [1.6, 150], [2.2, 8]]),
        ("Prize", "active", [[0, 0], [0.25, 1]], "constant"),
        ("Prize", "localScale.x", [[0, 0.01], [0.25, 0.01], [0.6, 1.2], [0.8, 1]]),
        ("Prize", "localScale.y", [[0, 0.01], [0.25, 0.01], [0.6, 1.2], [0.8, 1]]),
        ("Prize", "localScale.z", [[0, 0.01], [0.25, 0.01], [0.6, 1.2], [0.8, 1]]),
    ], events=[{"time": 2.2, "op": "CompleteMiniGame"}])
    states = [{"name": "Intro", "clip": "clips/levels/%s_intro.json" % name}, {"name": "Wait", "loop": True}]
    right = step["right"]
    for n in range(1, 5):
        states.append({"name": "Finger_%d" % n,
                       "clip": "clips/levels/%s_%s.json" % (name, "right" if n == right else "wrong")})
    trans = [{"from": "any", "to": "Finger_%d" % n, "conditions": [{"param": "Finger_%d" % n}]} for n in range(1, 5)]
    trans.append({"from": "Intro", "to": "Wait", "exitTime": 1})
    trans += [{"from": "Finger_%d" % n, "to": "Wait", "exitTime": 1} for n in range(1, 5) if n != right]
    controller(name, [{"name": "Finger_%d" % n, "type": "trigger"} for n in range(1, 5)], states, "Intro", trans)
    actor = cast_person(cast, role)
    apos = cast[role]["pos"]
    prize_pos = (apos[0], 2.25, apos[2] - 0.1)
    prize_node = prize_builder(prize, prize_pos)
    others = [cast_person(cast, r, scripts=[animator("sway")]) for r in step.get("others", ())]
    # Behind the hand, a little above it: the four fingers spread across the lower half.
    eye = add(hand_rest, step.get("eye", (-0.05, 0.62, -1.75)))
    target = add(hand_rest, step.get("look", (-0.05, 0.5, 1.0)))
    return "Fingers", "FingersMinigame", name, {}, [actor, prize_node] + others, view("Fingers", eye, target)


def prize_builder(kind, pos):
    if kind == "ring":
        return node("Prize", pos, (0, 0, 0), (0.01, 0.01, 0.01), children=[
            mesh("Band", "cylinder", "gold", (0, 0, 0), (90, 0, 0), (0.3, 0.03, 0.3)),
            mesh("Hole", "cylinder", "eye", (0, 0, -0.005), (90, 0, 0), (0.22, 0.035, 0.22)),
            mesh("Gem", "sphere", "screen_green", (0, 0.17, 0), scale=0.1)], active=False)
    if kind == "flower":
        return node("Prize", pos, None, (0.01, 0.01, 0.01), children=[
            mesh("Stem", "cylinder", "leaf", (0, -0.2, 0), scale=(0.02, 0.2, 0.02)),
            mesh("Bloom", "sphere", "flower_pink", (0, 0.03, 0), scale=0.2),
            mesh("Core", "sphere", "shirt_yellow", (0, 0.03, -0.08), scale=0.08)], active=False)
    if kind == "star":
        return node("Prize", pos, None, (0.01, 0.01, 0.01), children=[
            mesh("A", "cube", "gold", (0, 0, 0), (0, 0, 45), (0.2, 0.2, 0.05)),
            mesh("B", "cube", "gold", (0, 0, 0), (0, 0, 0), (0.2, 0.2, 0.05))], active=False)
    h = heart("Prize", pos, 0.35, active=False)
    h["scale"] = [0.01, 0.01, 0.01]
    return h


def build_push(level, step, cast, hand_rest, contact):
    role = step["target"]
    actors = [cast_person(cast, r, scripts=[animator("sway")]) for r in [role] + list(step.get("others", ()))]
    mid = [(hand_rest[i] + contact[i]) / 2 for i in range(3)]
    eye = add(mid, step.get("eye", (1.0, 0.7, -2.9)))
    return "Push", "PushMinigame", "still", {}, actors, view("Push", eye, add(mid, (0, 0.1, 0)))


def build_tongue(level, step, cast):
    role = step["actor"]
    name = level.lower() + "_tongue"
    head = role + "/Head"
    clip(name, 3.2, [
        (head + "/Mouth", "localScale.y", [[0, 0.025], [0.5, 0.025], [0.8, 0.07], [2.6, 0.07], [2.9, 0.025]]),
        (head + "/Tongue", "localScale.z", [[0, 0.01], [0.7, 0.01], [1.1, 1], [2.4, 1], [2.8, 0.01]]),
        (head + "/Tongue", "localEulerAngles.y", [[0, 0], [1.1, 0], [1.4, -20], [1.7, 20], [2.0, -20], [2.3, 0]]),
        (head, "localEulerAngles.z", [[0, 0], [0.8, 10], [2.4, -6], [3.2, 0]]),
        (role + "/ArmL", "localEulerAngles.z", [[0, -8], [0.6, -70], [2.6, -70], [3.2, -8]]),
        (role + "/ArmR", "localEulerAngles.z", [[0, 8], [0.6, 70], [2.6, 70], [3.2, 8]]),
    ], events=[{"time": 3.2, "op": "CompleteMiniGame"}])
    controller(name, [], [{"name": "Tongue", "clip": "clips/levels/%s.json" % name}], "Tongue")
    actor = cast_person(cast, role, tongue=True)
    others = [cast_person(cast, r, scripts=[animator("sway")]) for r in step.get("others", ())]
    p = cast[role]["pos"]
    face = (p[0], HEAD_Y * cast[role].get("scale", 1.0) - 0.05, p[2])
    eye = add(face, step.get("eye", (0.35, 0.12, -1.35)))
    return "Tongue", "TongueMinigame", name, {"isSlowCameraMoving": True}, [actor] + others, view("Tongue", eye, face)


def build_chooser(level, step, cast):
    theme = step["theme"]
    actors = [cast_person(cast, r, pose=step.get("poses", {}).get(r, "stand"), scripts=[animator("sway")])
              for r in step["actors"]]
    extra = []
    if theme == "marriage":
        extra.append(prize_builder("ring", step.get("prop_at", (0, 1.5, 0.3))))
        extra[-1]["active"] = True
        extra[-1]["scale"] = [1, 1, 1]
    else:
        h = heart("Question", step.get("prop_at", (0, 2.3, 0.3)), 0.4)
        extra.append(h)
    eye, target = step.get("view", ((0, 1.5, -2.4), (0, 1.15, 0.6)))
    return ("Chooser", "ChooserMiniGame", "still",
            {"isSlowCameraMoving": True, "chooserType": 1 if theme == "marriage" else 0},
            actors + extra, view("Chooser", eye, target))


def cast_person(cast, role, pose="stand", scripts=None, tongue=False, name=None):
    c = cast[role]
    return person(name or role, c["look"], c["pos"], c.get("yaw", 0), pose, c.get("scale", 1.0),
                  tongue=tongue, scripts=scripts)


# ---------------------------------------------------------------- looks

LOOKS = {
    "groom": {"skin": "skin_light", "hair": "hair_brown", "top": "suit_black", "bottom": "suit_black", "tie": "shirt_red"},
    "bride": {"skin": "skin_light", "hair": "hair_blond", "hairstyle": "long", "top": "dress_white",
              "bottom": "dress_white", "kind": "woman", "hat": "veil"},
    "mom": {"skin": "skin_tan", "hair": "hair_black", "hairstyle": "bun", "top": "dress_purple",
            "bottom": "dress_purple", "kind": "woman", "pregnant": True},
    "dad": {"skin": "skin_tan", "hair": "hair_black", "top": "shirt_green", "bottom": "pants_blue", "glasses": True},
    "lumberjack": {"skin": "skin_light", "hair": "hair_red", "top": "shirt_red", "bottom": "pants_blue",
                   "beard": "hair_red", "hat": "cap", "hatColour": "pants_dark"},
    "girl": {"skin": "skin_light", "hair": "hair_brown", "hairstyle": "long", "top": "dress_teal",
             "bottom": "skin_light", "kind": "woman"},
    "doctor": {"skin": "skin_dark", "hair": "hair_grey", "top": "scrubs_green", "bottom": "scrubs_green",
               "coat": "coat_white", "sleeve": "coat_white", "glasses": True},
    "patient": {"skin": "skin_light", "hair": "hair_red", "hairstyle": "long", "top": "dress_pink",
                "bottom": "skin_light", "kind": "woman"},
    "kid_girl": {"skin": "skin_dark", "hair": "hair_black", "hairstyle": "bun", "top": "shirt_yellow",
                 "bottom": "dress_pink", "skirt": "dress_pink", "kind": "woman"},
    "kid_boy": {"skin": "skin_light", "hair": "hair_blond", "top": "shirt_blue", "bottom": "pants_brown",
                "hat": "cap", "hatColour": "shirt_orange"},
    "farmer": {"skin": "skin_tan", "hair": "hair_brown", "top": "shirt_white", "bottom": "overalls_blue",
               "straps": "overalls_blue", "hat": "straw", "beard": "hair_brown"},
    "wife": {"skin": "skin_tan", "hair": "hair_blond", "hairstyle": "long", "top": "shirt_orange",
             "bottom": "shirt_orange", "kind": "woman", "pregnant": True},
}

# ---------------------------------------------------------------- the six stories

LEVELS = [
    {   # A wedding: cut the cake, find the ring finger, will she marry him?
        "name": "Level1", "story": "The wedding cake",
        "background": ("#ffd3e6", "#ffb8d3", "#fff4f8", "#ffe9f2"),
        "floor": "floor_wood", "wall": "wall_pink",
        "cast": {"Groom": {"look": "groom", "pos": (-0.45, 0, 0.75)},
                 "Bride": {"look": "bride", "pos": (0.45, 0, 0.75)}},
        "set": lambda: [table("Table", (0, 0, 0)), vase("VaseL", (-0.55, 0.785, 0.1)), vase("VaseR", (0.55, 0.785, 0.1)),
                        balloon("BalloonA", (-1.4, 0, 1.2), "balloon_red"), balloon("BalloonB", (1.5, 0, 1.3), "flower_pink")],
        "hand": (0.95, 0.75, -1.35),
        "sequence": [
            ("cut", {"object": "cake", "at": (0, 0.785, -0.05), "actors": ["Groom", "Bride"]}),
            ("fingers", {"actor": "Bride", "right": 3, "prize": "ring", "others": ["Groom"]}),
            ("chooser", {"theme": "marriage", "actors": ["Groom", "Bride"], "poses": {"Groom": "hold"},
                         "prop_at": (-0.05, 1.3, 0.3)}),
        ],
        "complete": {"player": "Groom", "character": "Bride", "extra": "heart"},
        "fail": {"player": "Groom"},
    },
    {   # A baby shower: pat the belly, dad pulls a face, is she expecting?
        "name": "Level2", "story": "The baby shower",
        "background": ("#c9f2e1", "#a8e6cf", "#f0fff8", "#dff9ee"),
        "floor": "floor_carpet", "wall": "wall_mint",
        "cast": {"Mom": {"look": "mom", "pos": (-0.35, 0, 0.6)},
                 "Dad": {"look": "dad", "pos": (0.55, 0, 0.7), "yaw": -15}},
        "set": lambda: [sofa("Sofa", (0, 0, 1.9)), gift("GiftA", (-1.2, 0, 0.5)), gift("GiftB", (-1.0, 0, 0.1), "shirt_yellow", 0.22),
                        balloon("BalloonA", (1.4, 0, 1.0), "balloon_blue"), balloon("BalloonB", (-1.6, 0, 1.4), "flower_pink")],
        "hand": (0.85, 0.75, -1.2),
        "sequence": [
            ("push", {"target": "Mom", "others": ["Dad"]}),
            ("tongue", {"actor": "Dad", "others": ["Mom"]}),
            ("chooser", {"theme": "pregnancy", "actors": ["Mom", "Dad"], "poses": {"Mom": "hips"}}),
        ],
        "complete": {"player": "Dad", "character": "Mom", "extra": "baby"},
        "fail": {"player": "Dad"},
    },
    {   # In the woods: saw the log, nudge the lumberjack, pick the finger, will they marry?
        "name": "Level3", "story": "The lumberjack",
        "background": ("#bfe6ff", "#8fd0ff", "#e8f7ff", "#d4efff"),
        "floor": "floor_grass", "wall": "wall_sky",
        "cast": {"Lumberjack": {"look": "lumberjack", "pos": (-0.5, 0, 0.8)},
                 "Girl": {"look": "girl", "pos": (0.6, 0, 1.0), "yaw": -20}},
        "set": lambda: [tree("TreeA", (-2.2, 0, 2.8)), tree("TreeB", (2.0, 0, 3.2), 3.0), tree("TreeC", (0.3, 0, 3.8), 2.2)],
        "hand": (0.85, 0.8, -1.3),
        "sequence": [
            ("cut", {"object": "log", "at": (-0.1, 0, 0.0), "actors": ["Lumberjack"], "eye": (0.45, 0.8, -2.1)}),
            ("push", {"target": "Lumberjack", "others": ["Girl"]}),
            ("fingers", {"actor": "Girl", "right": 1, "prize": "flower", "others": ["Lumberjack"]}),
            ("chooser", {"theme": "marriage", "actors": ["Lumberjack", "Girl"], "poses": {"Lumberjack": "hold"},
                         "prop_at": (0.0, 1.3, 0.6)}),
        ],
        "complete": {"player": "Lumberjack", "character": "Girl", "extra": "heart"},
        "fail": {"player": "Lumberjack"},
    },
    {   # At the clinic: count the fingers, say "aah", is she pregnant? then a pat on the back.
        "name": "Level4", "story": "The doctor's visit",
        "background": ("#d8ecff", "#b3d7fb", "#f5fbff", "#e6f3ff"),
        "floor": "floor_tile", "wall": "wall_clinic",
        "cast": {"Doctor": {"look": "doctor", "pos": (-0.55, 0, 0.7), "yaw": 15},
                 "Patient": {"look": "patient", "pos": (0.4, 0, 0.6)}},
        "set": lambda: [clinic_bed("Bed", (1.6, 0, 1.6)), monitor("Monitor", (-1.5, 0, 1.5))],
        "hand": (0.95, 0.75, -1.2),
        "sequence": [
            ("fingers", {"actor": "Patient", "right": 2, "prize": "star", "others": ["Doctor"]}),
            ("tongue", {"actor": "Patient", "others": ["Doctor"]}),
            ("chooser", {"theme": "pregnancy", "actors": ["Doctor", "Patient"], "poses": {"Doctor": "point"}}),
            ("push", {"target": "Patient", "others": ["Doctor"]}),
        ],
        "complete": {"player": "Patient", "character": "Doctor", "extra": "baby"},
        "fail": {"player": "Patient"},
    },
    {   # A birthday: the boy pulls a face, cut the gift ribbon, pinky promise, a proposal.
        "name": "Level5", "story": "The birthday party",
        "background": ("#fff0a8", "#ffd86b", "#fffbe6", "#fff3c4"),
        "floor": "floor_party", "wall": "wall_party",
        "cast": {"Girl": {"look": "kid_girl", "pos": (-0.45, 0, 0.75)},
                 "Boy": {"look": "kid_boy", "pos": (0.5, 0, 0.75), "yaw": -10}},
        "set": lambda: [table("Table", (0, 0, 0), 1.5, 0.8, "shirt_white"),
                        balloon("BalloonA", (-1.3, 0, 1.0), "balloon_red"), balloon("BalloonB", (1.3, 0, 1.1), "balloon_yellow"),
                        balloon("BalloonC", (-0.9, 0, 2.0), "balloon_green"), gift("GiftFloor", (1.1, 0, -0.2), "balloon_green", 0.26)],
        "hand": (0.95, 0.75, -1.35),
        "sequence": [
            ("tongue", {"actor": "Boy", "others": ["Girl"]}),
            ("cut", {"object": "ribbon", "at": (0, 0.785, -0.05), "actors": ["Girl", "Boy"]}),
            ("fingers", {"actor": "Girl", "right": 4, "prize": "heart", "others": ["Boy"]}),
            ("chooser", {"theme": "marriage", "actors": ["Girl", "Boy"], "poses": {"Boy": "hold"},
                         "prop_at": (0.05, 1.3, 0.3)}),
        ],
        "complete": {"player": "Boy", "character": "Girl", "extra": "heart"},
        "fail": {"player": "Boy"},
    },
    {   # On the farm: cut the sack down, pick the finger, a nudge, a face, a baby on the way?
        "name": "Level6", "story": "The farm",
        "background": ("#ffd1a1", "#ffb36b", "#fff1e0", "#ffe2c2"),
        "floor": "floor_dirt", "wall": "wall_sunrise",
        "cast": {"Farmer": {"look": "farmer", "pos": (-0.6, 0, 0.7)},
                 "Wife": {"look": "wife", "pos": (0.55, 0, 0.85), "yaw": -15}},
        "set": lambda: [barn("Barn", (-1.8, 0, 3.4)), fence("Fence", (1.2, 0, 2.4), 6), tree("Tree", (2.6, 0, 3.6))],
        "hand": (0.9, 0.8, -1.3),
        "sequence": [
            ("cut", {"object": "rope", "at": (0.45, 0, 0.2), "actors": ["Farmer"], "eye": (0.3, 0.1, -1.9)}),
            ("fingers", {"actor": "Wife", "right": 2, "prize": "heart", "others": ["Farmer"]}),
            ("push", {"target": "Farmer", "others": ["Wife"]}),
            ("tongue", {"actor": "Farmer", "others": ["Wife"]}),
            ("chooser", {"theme": "pregnancy", "actors": ["Farmer", "Wife"], "poses": {"Wife": "hips"}}),
        ],
        "complete": {"player": "Farmer", "character": "Wife", "extra": "baby"},
        "fail": {"player": "Farmer"},
    },
]


# ---------------------------------------------------------------- a level

def push_contact(L, cast):
    """Where the hand stops: its palm against the front of the pushed person's belly."""
    target = next((s["target"] for k, s in L["sequence"] if k == "push"), None)
    if not target:
        return add(L["hand"], (0, 0.1, 0.8))
    c = cast[target]
    front = 0.42 if c["look"].get("pregnant") else 0.27
    return add(c["pos"], (0, 0.95, -front))


def build_level(index, L):
    root = L["name"]
    cast = {r: dict(c, look=LOOKS[c["look"]]) for r, c in L["cast"].items()}
    hand_rest = L["hand"]
    contact = push_contact(L, cast)
    hand_controller(root, hand_rest, contact)
    right = next((s["right"] for k, s in L["sequence"] if k == "fingers"), 3)

    views = [view("Start", (0, 1.65, -4.3), (0, 1.05, 0.6))]
    games = []
    for kind, step in L["sequence"]:
        if kind == "cut":
            built = build_cut(root, step, cast)
        elif kind == "fingers":
            built = build_fingers(root, step, cast, hand_rest)
        elif kind == "push":
            built = build_push(root, step, cast, hand_rest, contact)
        elif kind == "tongue":
            built = build_tongue(root, step, cast)
        else:
            built = build_chooser(root, step, cast)
        node_name, type_, ctrl, fields, kids, v = built
        views.append(v)
        games.append(node(node_name, active=False, scripts=[
            animator(ctrl), script(type_, camTransform=ref(root, "Views/" + node_name), **fields)], children=kids))

    comp, fail = L["complete"], L["fail"]
    p, c = cast[comp["player"]], cast[comp["character"]]
    mid = [(p["pos"][i] + c["pos"][i]) / 2 for i in range(3)]
    views.append(view("Complete", (mid[0], 1.55, mid[2] - 3.1), (mid[0], 1.15, mid[2])))
    fp = cast[fail["player"]]["pos"]
    views.append(view("Fail", (fp[0] + 0.3, 1.8, fp[2] - 2.9), (fp[0], 1.5, fp[2])))

    complete_player = person("CompletePlayer", p["look"], p["pos"], p.get("yaw", 0), "up", active=False,
                             scripts=[animator("celebrate")])
    character = node("Character", active=False, children=[
        person(comp["character"], c["look"], c["pos"], c.get("yaw", 0), "up", scripts=[animator("celebrate")]),
    ] + ([baby("Baby", (mid[0] + 0.15, 0.0, mid[2] - 0.55))] if comp["extra"] == "baby" else
         [heart("Heart", (mid[0], 2.35, mid[2]), 0.45)]))
    fail_player = node("FailPlayer", active=False, children=[
        person(fail["player"], cast[fail["player"]]["look"], fp, 0, "sad", head_pitch=-25, scripts=[animator("sulk")]),
        cloud("Cloud", (fp[0], 2.45, fp[2])),
    ])
    idle = node("Idle", children=[cast_person(cast, r, scripts=[animator("sway")]) for r in cast])

    sequence = node("Sequence", scripts=[script(
        "MiniGamesController",
        idleCharacter=ref(root, "Idle"),
        minigames=[ref(root, "Sequence/" + g["name"]) for g in games],
        confetti=ref(root, "Confetti", "ParticleSystem"),
        completePlayerNode=ref(root, "CompletePlayer"),
        characterNode=ref(root, "Character"),
        cameraLevelCompleteTransform=ref(root, "Views/Complete"),
        failPlayerNode=ref(root, "FailPlayer"),
        cameraLevelFailTransform=ref(root, "Views/Fail"),
    )], children=games)

    tree_ = node(root, scripts=[script(
        "Level",
        startCameraTransform=ref(root, "Views/Start"),
        miniGamesController=ref(root, "Sequence"),
        handAnimatorController=ref(root, "Hand", "HandAnimatorController"),
    )], children=[
        node("Views", children=views),
        node("Set", children=room(L["floor"], L["wall"]) + L["set"]()),
        idle,
        complete_player,
        character,
        fail_player,
        confetti(root, (mid[0], 0.3, mid[2] - 0.4)),
        hand(root, hand_rest, right),
        sequence,
    ])
    return {"kind": "template", "root": tree_}


def background(L):
    bl, br, tl, tr = L["background"]
    return {"kind": "material", "name": L["name"] + "Background", "shader": "UI/Gradient", "color": [1, 1, 1, 1],
            "colors": {"_BottomLeftColor": hex_rgba(bl), "_BottomRightColor": hex_rgba(br),
                       "_TopLeftColor": hex_rgba(tl), "_TopRightColor": hex_rgba(tr)}}


def write(rel, data):
    path = CONTENT / rel
    path.parent.mkdir(parents=True, exist_ok=True)
    text = json.dumps(data, indent=1) + "\n"
    if not path.exists() or path.read_text() != text:
        path.write_text(text)


def main():
    shared_controllers()
    for i, L in enumerate(LEVELS, start=1):
        write("levels/level%d.json" % i, build_level(i, L))
        write("materials/levels/background%d.json" % i, background(L))
    for name in sorted(USED_MATERIALS):
        write("materials/levels/%s.json" % name,
              {"kind": "material", "name": name, "shader": "Standard", "color": hex_rgba(PALETTE[name])})
    for name, c in sorted(CLIPS.items()):
        write("clips/levels/%s.json" % name, c)
    for name, c in sorted(CONTROLLERS.items()):
        write("controllers/levels/%s.json" % name, c)


if __name__ == "__main__":
    main()
