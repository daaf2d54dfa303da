#!/usr/bin/env python3
"""Writes the market demo scene and what it uses:

    content/scenes/market.json              the scene (`./play.sh --scene market`)
    content/templates/market/merchant.json  the merchant the spawner copies
    content/templates/market/crate.json     the pooled prop
    content/controllers/market/*.json, content/clips/market/*.json, content/materials/market/*.json

Run from anywhere after changing the layout:

    python3 content/tools/make_market_scene.py

The scene: a market square seen from above. The player stands at the counter (back to the
camera); three merchants spawn at the gate and walk in on the location's enter path; two
walking extras go round the side streets, each lap with a newly drawn merchant of the square's
group; a waypoint graph lies on the right (tap two points: the fewest-hop route lights up);
crates come and go through the template pool; a panel at the bottom runs the shop.
Figures face +Z, the way the move system turns walkers.
"""
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.dirname(HERE)

PALETTE = {
    "ground": "#d9c7a3", "street": "#bfae8c", "stall_wood": "#9a6b43", "awning_red": "#e5484d",
    "awning_blue": "#4c8dff", "awning_green": "#35c46a", "counter": "#7a4f2e", "gate": "#6d6f78",
    "skin": "#f1c7a5", "skin_dark": "#a8734f", "shoe": "#3a3030", "pants": "#3d4a66",
    "coat_a": "#ff8a3d", "coat_b": "#8a5cf6", "coat_c": "#2bb3a3", "player": "#4c8dff",
    "hat_white": "#ffffff", "hat_blue": "#2d5fbf", "hat_green": "#3c9a4b", "bread": "#d9a05b",
    "fish": "#9fb6c8", "flower": "#ff5c8a", "crate": "#b8874f", "point": "#5b6170", "eye": "#222222",
}

OUT = {}


def write(rel, data):
    OUT[rel] = data


def mat(name):
    write("materials/market/%s.json" % name, {"kind": "material", "name": name, "shader": "Standard",
                                              "color": hex_rgba(PALETTE[name])})
    return {"asset": "materials/market/%s.json" % name}


def hex_rgba(h):
    h = h.lstrip("#")
    return [round(int(h[i:i + 2], 16) / 255, 4) for i in (0, 2, 4)] + [1]


def r4(v):
    return [round(float(x), 4) for x in v]


def node(name, pos=None, rot=None, scale=None, scripts=None, children=None, active=True, tag=None):
    n = {"name": name}
    if not active:
        n["active"] = False
    if tag:
        n["tag"] = tag
    if pos is not None:
        n["position"] = r4(pos)
    if rot is not None:
        n["rotation"] = r4(rot)
    if scale is not None:
        n["scale"] = r4(scale if isinstance(scale, (list, tuple)) else (scale,) * 3)
    if scripts:
        n["scripts"] = scripts
    if children:
        n["children"] = children
    return n


def script(type_, **fields):
    s = {"type": type_}
    if fields:
        s["fields"] = fields
    return s


def mesh(name, prim, colour, pos=(0, 0, 0), scale=None, rot=None, children=None, extra=None):
    return node(name, pos, rot, scale, [script("MeshFilter", primitive=prim),
                                        script("MeshRenderer", materials=[mat(colour)])] + (extra or []), children)


def look_at(eye, target):
    d = [target[i] - eye[i] for i in range(3)]
    yaw = math.degrees(math.atan2(d[0], d[2]))
    pitch = -math.degrees(math.atan2(d[1], math.hypot(d[0], d[2])))
    return [pitch, yaw, 0]


# ---------------------------------------------------------------- figures

def limbs(top, legs="pants"):
    """Legs and arms that turn about the hip and the shoulder (the clips rotate them)."""
    return [
        node("LegL", (-0.1, 0.84, 0), children=[mesh("Leg", "capsule", legs, (0, -0.42, 0), (0.16, 0.42, 0.16))]),
        node("LegR", (0.1, 0.84, 0), children=[mesh("Leg", "capsule", legs, (0, -0.42, 0), (0.16, 0.42, 0.16))]),
        node("ArmL", (-0.27, 1.45, 0), children=[mesh("Sleeve", "capsule", top, (0, -0.28, 0), (0.13, 0.3, 0.13)),
                                                 mesh("Hand", "sphere", "skin", (0, -0.6, 0), 0.14)]),
        node("ArmR", (0.27, 1.45, 0), children=[mesh("Sleeve", "capsule", top, (0, -0.28, 0), (0.13, 0.3, 0.13)),
                                                mesh("Hand", "sphere", "skin", (0, -0.6, 0), 0.14),
                                                node("HandTr", (0, -0.68, 0.05))]),
    ]


def head(skin="skin"):
    # Faces +Z: the eyes are on the +Z side.
    return node("Head", (0, 1.72, 0), children=[
        mesh("Skull", "sphere", skin, scale=0.36),
        mesh("EyeL", "sphere", "eye", (-0.07, 0.03, 0.16), 0.055),
        mesh("EyeR", "sphere", "eye", (0.07, 0.03, 0.16), 0.055)])


def body(name, coat, active=True):
    b = node(name, children=[mesh("Torso", "capsule", coat, (0, 1.15, 0), (0.44, 0.38, 0.32))])
    if not active:
        b["active"] = False
    return b


GOODS = [("Baker", "hat_white", "bread"), ("Fishmonger", "hat_blue", "fish"), ("Florist", "hat_green", "flower")]


def merchant(name, root_path, pos=None, rot=None, extra_scripts=None):
    """A merchant tree. root_path is the path of this node inside its file."""
    goods = [node(g, active=(i == 0), children=[
        mesh("Hat", "cylinder", hat, (0, 1.95, 0), (0.3, 0.08, 0.3)),
        mesh("Tray", "cube", "stall_wood", (0, 1.05, 0.3), (0.5, 0.05, 0.3)),
        mesh("Goods", "sphere", item, (0, 1.12, 0.3), (0.32, 0.12, 0.2))]) for i, (g, hat, item) in enumerate(GOODS)]
    model = node("Model", scripts=[script("Animator", controller={"asset": "controllers/market/merchant.json"})], children=[
        body("BodyA", "coat_a"), body("BodyB", "coat_b", False), body("BodyC", "coat_c", False), head()] + limbs("coat_a") + [
        node("ItemTr", (0, 1.1, 0.35)), node("BigItemTr", (0, 1.2, 0.4)), node("SmallItemTr", (0.3, 0.9, 0.2)),
        node("RecieverTr", (-0.3, 0.9, 0.2))])
    p = root_path + "/"
    anim = {"node": p + "Model", "script": "Animator"}
    clip = lambda n: {"asset": "clips/market/%s.json" % n}
    fields = {
        "animator": anim, "ModelAnimator": anim,
        "tradeAnimation": clip("Trade"), "walkAnimation": clip("Walk"), "idleAnimation": clip("Idle"),
        "exchangeAnimation": clip("Exchange"), "takeAnimation": clip("Take"), "takeSelfAnimation": clip("TakeSelf"),
        "happyAnimation": clip("Happy"), "sadAnimation": clip("Sad"), "sadWalkAnimation": clip("SadWalk"),
        "models": [{"node": p + "Model/" + b} for b in ("BodyA", "BodyB", "BodyC")],
        "mercantGropus": [{"mercants": [{"node": p + "Goods/" + g} for g, _, _ in GOODS]}],
        "itemTr": {"node": p + "Model/ItemTr"}, "bigItemTr": {"node": p + "Model/BigItemTr"},
        "smallItemTr": {"node": p + "Model/SmallItemTr"}, "recieverTr": {"node": p + "Model/RecieverTr"},
        "handTr": {"node": p + "Model/ArmR/HandTr"},
    }
    return node(name, pos, rot, None, [script("Mercant", **fields)] + (extra_scripts or []),
                [model, node("Goods", children=goods)])


def player(name, pos, rot):
    p = name + "/"
    anim = {"node": p + "Model", "script": "Animator"}
    clip = lambda n: {"asset": "clips/market/%s.json" % n}
    model = node("Model", scripts=[script("Animator", controller={"asset": "controllers/market/player.json"})], children=[
        body("Body", "player"), head(),
        mesh("Cap", "cylinder", "hat_blue", (0, 1.93, 0), (0.34, 0.06, 0.34))] + limbs("player") + [
        node("ItemTr", (0, 1.1, 0.35)), node("SmallItemTr", (0.3, 0.9, 0.2)), node("RecieveTr", (-0.3, 0.9, 0.2))])
    fields = {"animator": anim, "modelAnimator": anim,
              "idleAnimation": clip("Idle"), "tradeAnimation": clip("Trade"), "exchangeAnimation": clip("Exchange"),
              "takeAnimation": clip("Take"), "takeSelfAnimation": clip("TakeSelf"),
              "model": {"node": p + "Model"}, "itemTr": {"node": p + "Model/ItemTr"},
              "smallItemTr": {"node": p + "Model/SmallItemTr"}, "recieveTr": {"node": p + "Model/RecieveTr"},
              "handTr": {"node": p + "Model/ArmR/HandTr"}}
    return node(name, pos, rot, None, [script("Player", **fields)], [model])


# ---------------------------------------------------------------- clips

def curve(path, prop, keys, mode="smooth"):
    return {"path": path, "property": prop, "keys": [[round(t, 4), round(v, 4)] for t, v in keys], "mode": mode}


def clip(name, length, curves, loop=False):
    write("clips/market/%s.json" % name, {"kind": "clip", "name": name, "length": length, "loop": loop, "curves": curves})


def rest(t):
    """Every limb back at rest at time t (clips that only move some limbs still own the others)."""
    return [curve(p, "localEulerAngles.x", [(0, 0), (t, 0)]) for p in ("LegL", "LegR", "ArmL", "ArmR")]


def clips():
    clip("Idle", 2.0, [curve("", "localPosition.y", [(0, 0), (2, 0)]), curve("Head", "localEulerAngles.x", [(0, 0), (1, 4), (2, 0)])]
         + rest(2.0), loop=True)
    swing = lambda p, a, T: curve(p, "localEulerAngles.x", [(0, a), (T / 2, -a), (T, a)])
    clip("Walk", 0.8, [swing("LegL", 28, 0.8), swing("LegR", -28, 0.8), swing("ArmL", -22, 0.8), swing("ArmR", 22, 0.8),
                       curve("", "localPosition.y", [(0, 0), (0.2, 0.05), (0.4, 0), (0.6, 0.05), (0.8, 0)]),
                       curve("Head", "localEulerAngles.x", [(0, 0), (0.8, 0)])], loop=True)
    clip("SadWalk", 1.2, [swing("LegL", 14, 1.2), swing("LegR", -14, 1.2), curve("ArmL", "localEulerAngles.x", [(0, 0), (1.2, 0)]),
                          curve("ArmR", "localEulerAngles.x", [(0, 0), (1.2, 0)]), curve("Head", "localEulerAngles.x", [(0, 25), (1.2, 25)]),
                          curve("", "localPosition.y", [(0, 0), (1.2, 0)])], loop=True)
    clip("Trade", 1.0, rest(1.0)[:3] + [curve("ArmR", "localEulerAngles.x", [(0, 0), (0.3, -150), (0.7, -150), (1.0, 0)])])
    reach = lambda T, hold: [curve(a, "localEulerAngles.x", [(0, 0), (0.3, -80), (hold, -80), (T, 0)]) for a in ("ArmL", "ArmR")]
    clip("Exchange", 1.6, rest(1.6)[:2] + reach(1.6, 1.2))
    clip("Take", 2.0, rest(2.0)[:2] + [curve(a, "localEulerAngles.x", [(0, 0), (0.5, -80), (1.2, -40), (2.0, 0)]) for a in ("ArmL", "ArmR")])
    clip("TakeSelf", 1.2, rest(1.2)[:2] + [curve(a, "localEulerAngles.x", [(0, 0), (0.4, -60), (0.8, -20), (1.2, 0)]) for a in ("ArmL", "ArmR")])
    clip("Happy", 1.2, rest(1.2) + [curve("", "localPosition.y", [(0, 0), (0.3, 0.35), (0.6, 0), (0.9, 0.25), (1.2, 0)])])
    clip("Sad", 1.2, rest(1.2) + [curve("Head", "localEulerAngles.x", [(0, 0), (0.6, 30), (1.2, 30)])])

    def controller(name, states):
        write("controllers/market/%s.json" % name, {
            "kind": "controller", "parameters": [],
            "states": [{"name": s, "clip": "clips/market/%s.json" % s} for s in states], "defaultState": "Idle"})
    controller("merchant", ["Idle", "Walk", "SadWalk", "Trade", "Exchange", "Take", "TakeSelf", "Happy", "Sad"])
    controller("player", ["Idle", "Trade", "Exchange", "Take", "TakeSelf"])


# ---------------------------------------------------------------- the square

ENTER = [(-4.0, 0, 9.5), (-2.2, 0, 6.5), (0, 0, 4.5)]
COUNTER_POINT = (0, 0, 2.4)
EXIT = [(2.2, 0, 4.5), (4.0, 0, 9.5)]
GATE = (-4.0, 0, 11)

# The waypoint graph on the right front of the square: (name, position), links by name.
WAY_POINTS = [("WP0", (2.0, 0, -1.8)), ("WP1", (3.3, 0, -2.4)), ("WP2", (4.6, 0, -1.6)), ("WP3", (2.3, 0, -0.2)),
              ("WP4", (3.6, 0, -0.6)), ("WP5", (4.8, 0, 0.2)), ("WP6", (2.8, 0, 1.4)), ("WP7", (4.3, 0, 1.7))]
WAY_LINKS = [("WP0", "WP1"), ("WP1", "WP2"), ("WP0", "WP3"), ("WP1", "WP4"), ("WP2", "WP5"), ("WP3", "WP4"),
             ("WP4", "WP5"), ("WP3", "WP6"), ("WP6", "WP7"), ("WP5", "WP7"), ("WP4", "WP7")]


def stall(name, x, awning):
    return node(name, (x, 0, 11.5), children=[
        mesh("Table", "cube", "stall_wood", (0, 0.45, 0), (2.2, 0.9, 1.0)),
        mesh("PostL", "cube", "stall_wood", (-1.0, 1.2, 0.45), (0.1, 2.4, 0.1)),
        mesh("PostR", "cube", "stall_wood", (1.0, 1.2, 0.45), (0.1, 2.4, 0.1)),
        mesh("Awning", "cube", awning, (0, 2.45, 0.1), (2.5, 0.12, 1.5), rot=(-12, 0, 0))])


def waypoints():
    points = [node(n, p, scripts=[script("MeshFilter", primitive="sphere"), script("MeshRenderer", materials=[mat("point")]),
                                  script("SphereCollider", radius=0.5), script("PathFindingPoint"), script("WayPoint")], scale=0.35)
              for n, p in WAY_POINTS]
    links = [node("Link%d" % i, scripts=[script("WayLink", p1={"node": "WayPoints/Points/" + a, "script": "WayPoint"},
                                                p2={"node": "WayPoints/Points/" + b, "script": "WayPoint"}, isBuilt=True)])
             for i, (a, b) in enumerate(WAY_LINKS)]
    return node("WayPoints", scripts=[
        script("WayPointSystem", wayLinksTr={"node": "WayPoints/Links"}),
        script("PathFinder"),
        script("WayGraphView", finder={"node": "WayPoints", "script": "PathFinder"})],
        children=[node("Points", children=points), node("Links", children=links)])


def extra(name, path_names, start_lap):
    p = "Extras/" + name
    return merchant(name, p, extra_scripts=[
        script("RepeatMoveScript", isActive=False, path=[{"node": "Extras/Paths/" + n} for n in path_names],
               duration=9.0, randomTimeRepeat=[9.5, 11.0], isSmooth=False, isAlsoRotate=True, rotationSpeed=6),
        script("MercantDummy", mercant={"node": p, "script": "Mercant"}, repeatMoveScript={"node": p, "script": "RepeatMoveScript"},
               level=0)])


# ---------------------------------------------------------------- UI

WHITE, INK, BAR, GOLD, BLUE, GREEN, ORANGE, PURPLE, RED = ("#FFFFFF", "#3A3F5C", "#2D3150CC", "#FFC83D", "#4C8DFF",
                                                          "#35C46A", "#FF8A3D", "#8A5CF6", "#E5484D")


def rect(pos=(0, 0), size=(100, 100), amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5)):
    amax = amin if amax is None else amax
    return script("RectTransform", anchorMin=list(amin), anchorMax=list(amax), pivot=list(pivot),
                  anchoredPosition=list(pos), sizeDelta=list(size))


def ui(name, r, scripts=None, children=None):
    n = {"name": name, "scripts": [r] + (scripts or [])}
    if children:
        n["children"] = children
    return n


def text(name, s, size, r, color=WHITE, extra=None):
    return ui(name, r, [script("Text", text=s, fontSize=size, color=color, alignment=4, wrap=True, raycastTarget=False)] + (extra or []))


def button(name, label, color, r, calls):
    return ui(name, r, [script("Image", color=color),
                        script("Button", pressedColor=[0.85, 0.85, 0.85, 1], disabledColor=[0.85, 0.85, 0.85, 1], onClick=calls)],
              [text(name + "Label", label, 38, rect((0, 0), (0, 0), (0, 0), (1, 1)))])


def call(node_path, script_type, op, arg=None):
    c = {"node": node_path, "script": script_type, "op": op}
    if arg is not None:
        c["arg"] = arg
    return c


def canvas():
    buttons = [("SpawnButton", "Spawn", PURPLE, [call("Shop/Spawner", "MercantSpawner", "SpawnMercants")]),
               ("NextButton", "Next", BLUE, [call("Shop/Mover", "MercantMover", "SelectNextMercant")]),
               ("MoveInButton", "Move in", GREEN, [call("Shop/Mover", "MercantMover", "MoveSelectedMercantIn")]),
               ("TradeButton", "Trade", GOLD, [call("Market", "MarketDemo", "Trade")]),
               ("MoveOutButton", "Move out", ORANGE, [call("Shop/Mover", "MercantMover", "MoveSelectedMercantOut")])]
    w, gap = 190, 14
    x0 = -(len(buttons) - 1) * (w + gap) / 2
    row = [button(n, label, c, rect((x0 + i * (w + gap), -40), (w, 110)), calls) for i, (n, label, c, calls) in enumerate(buttons)]
    panel = ui("DemoPanel", rect((0, 0), (0, 300), (0, 0), (1, 0), (0.5, 0)), [script("Image", color=BAR, raycastTarget=True)], [
        text("Status", "no merchants", 44, rect((0, 90), (1000, 70))),
        ui("Buttons", rect((0, 0), (1040, 140)), [], row)])
    top = ui("TopBar", rect((0, 0), (0, 250), (0, 1), (1, 1), (0.5, 1)), [script("Image", color=BAR)], [
        text("SwipeLine", "Swipe anywhere: it shows here", 44, rect((0, -55), (1000, 70)), GOLD,
             [script("SwipeLogText", text={"node": "MainCanvas/UI/TopBar/SwipeLine", "script": "Text"})]),
        text("RouteHint", "Tap two grey points: their route lights up", 36, rect((0, -125), (1000, 60))),
        text("PropsLine", "Props: 0 made, 0 reused", 36, rect((0, -190), (1000, 60)))])
    return {"name": "MainCanvas", "scripts": [
        script("Canvas", renderMode=0, referenceResolution=[1080, 1920], scaleWithScreenSize=True, matchWidthOrHeight=0.5),
        script("GraphicRaycaster")], "children": [ui("UI", rect((0, 0), (0, 0), (0, 0), (1, 1)), [], [top, panel])]}


def scene():
    eye = (0, 14.5, -10.5)
    camera = node("Main Camera", eye, look_at(eye, (0.3, 0, 3.0)), tag="MainCamera", scripts=[
        script("Camera", fieldOfView=62, nearClipPlane=0.1, farClipPlane=200, backgroundColor=[0.56, 0.79, 0.93, 1])])
    light = node("Directional Light", rot=(55, -25, 0), scripts=[script("Light", color=[1, 0.96, 0.9, 1], intensity=1.1)])
    ground = node("Ground", children=[
        mesh("Square", "cube", "ground", (0, -0.05, 3.5), (12.5, 0.1, 22)),
        mesh("StreetL", "cube", "street", (-5.6, -0.02, 3.5), (1.4, 0.1, 22)),
        mesh("StreetR", "cube", "street", (5.6, -0.02, 3.5), (1.4, 0.1, 22)),
        mesh("Gate", "cube", "gate", (GATE[0], 1.3, GATE[2] + 0.8), (2.2, 2.6, 0.3))])
    plaza = node("Plaza", scripts=[script("LevelLocation",
                                          targetMercantPoint={"node": "Market/Plaza/Counter"},
                                          enterMercantPoints=[{"node": "Market/Plaza/Enter%d" % i} for i in range(len(ENTER))],
                                          exitMercantPoints=[{"node": "Market/Plaza/Exit%d" % i} for i in range(len(EXIT))])],
                 children=[stall("StallBread", -2.8, "awning_red"), stall("StallFish", 0, "awning_blue"),
                           stall("StallFlowers", 2.8, "awning_green")]
                 + [node("Enter%d" % i, p, look_at(p, (ENTER + [COUNTER_POINT])[i + 1]) if i + 1 <= len(ENTER) else None)
                    for i, p in enumerate(ENTER)]
                 + [node("Counter", COUNTER_POINT, (0, 180, 0))]
                 + [node("Exit%d" % i, p) for i, p in enumerate(EXIT)])
    market = node("Market", scripts=[script("Level"), script("MarketDemo", level={"node": "Market", "script": "Level"},
                                                              status={"node": "MainCanvas/UI/DemoPanel/Status", "script": "Text"})],
                  children=[plaza])
    shop = node("Shop", children=[
        mesh("Counter", "cube", "counter", (0, 0.5, 1.45), (2.6, 1.0, 0.7)),
        player("Player", (0, 0, 0.35), (0, 0, 0)),
        node("Spawner", GATE, (0, 180, 0), scripts=[script("MercantSpawner", mercantTemplate={"asset": "templates/market/merchant.json"})]),
        node("Mover", scripts=[script("MercantMover", walkSpeed=1.5, walkRotationSpeed=8)])])
    # Player is a root-path reference: fix its paths to live under Shop.
    fix_paths(shop["children"][1], "Player/", "Shop/Player/")
    paths = node("Paths", children=[node(n, p) for n, p in [
        ("L0", (-5.3, 0, 1.5)), ("L1", (-5.3, 0, 12.0)), ("R0", (5.3, 0, 12.0)), ("R1", (5.3, 0, 1.5))]])
    extras = node("Extras", children=[paths, extra("Extra1", ["L0", "L1"], 0), extra("Extra2", ["R0", "R1"], 1)])
    props = node("Props", scripts=[script("PooledProps", propTemplate={"asset": "templates/market/crate.json"},
                                          spots=[{"node": "Props/Spot%d" % i} for i in range(4)], shown=2, interval=1.5,
                                          status={"node": "MainCanvas/UI/TopBar/PropsLine", "script": "Text"})],
                 children=[node("Spot%d" % i, p, (0, 20 * i, 0)) for i, p in enumerate([(-4.6, 0, 7.5), (-4.1, 0, 6.0),
                                                                                        (4.2, 0, 7.0), (4.7, 0, 5.6)])])
    managers = [node("MainData", scripts=[script("MainData")]), node("CoroutineActions", scripts=[script("CoroutineActions")]),
                node("IndependedMoveSystem", scripts=[script("IndependedMoveSystem")]),
                node("LevelLocationManager", scripts=[script("LevelLocationManager", locationData=[
                    {"fromToPrice": [0, 1000], "locationToShow": {"node": "Market/Plaza", "script": "LevelLocation"}}])]),
                node("SwipeSystem", scripts=[script("SwipeSystem", isListeningSwipes=True)]),
                node("EventSystem", scripts=[script("EventSystem")])]
    return {"kind": "scene", "name": "Market",
            "roots": [camera, light, canvas(), ground, market, shop, extras, waypoints(), props] + managers}


def fix_paths(v, old, new):
    if isinstance(v, dict):
        for k, x in v.items():
            if k == "node" and isinstance(x, str) and x.startswith(old):
                v[k] = new + x[len(old):]
            else:
                fix_paths(x, old, new)
    elif isinstance(v, list):
        for x in v:
            fix_paths(x, old, new)


def main():
    clips()
    write("templates/market/merchant.json", {"kind": "template", "root": merchant("Merchant", "Merchant")})
    write("templates/market/crate.json", {"kind": "template", "root": node("Crate", children=[
        mesh("Box", "cube", "crate", (0, 0.3, 0), (0.6, 0.6, 0.6)),
        mesh("Lid", "cube", "stall_wood", (0, 0.62, 0), (0.66, 0.06, 0.66)),
        mesh("Apples", "sphere", "flower", (0, 0.7, 0), (0.4, 0.15, 0.4))])})
    write("scenes/market.json", scene())
    for rel, data in sorted(OUT.items()):
        path = os.path.join(CONTENT, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        text = json.dumps(data, indent=1) + "\n"
        if not os.path.exists(path) or open(path).read() != text:
            with open(path, "w") as f:
                f.write(text)


if __name__ == "__main__":
    main()
