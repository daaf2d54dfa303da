#!/usr/bin/env python3
"""Writes the game's main scene and the panel controllers and clips it uses:

    content/scenes/main.json
    content/controllers/ui/*.json
    content/clips/ui/*.json

Run from anywhere after changing the layout:

    python3 content/tools/make_main_scene.py

The UI is a portrait layout on a 1080 x 1920 reference canvas (scaled to the window, 540 x 960
by default): MainCanvas > UI > <Panel> > Content > elements. The node names of the panels and
of every element the game binds are fixed by the code (GeneratedUI); the other nodes (labels,
shadows, cards) are free. Every panel has an animator with the bool "IsShow" and the states
"Idle" (hidden), "Show" and "Hide"; they scale the panel's Content and fade it through the
CanvasGroup on it. There are no textures: every shape is a plain colour.
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.dirname(HERE)

# ---- palette ----
WHITE = "#FFFFFF"
CLEAR = "#FFFFFF00"
INK = "#3A3F5C"          # dark text on light cards
CARD = "#FFF7E8"         # modal cards
DIM = "#000000B3"        # behind modal panels
BAR = "#2D3150CC"        # status bar chips
PILL = "#0000008C"       # hint pills
SHADOW = "#00000080"
GREEN = "#35C46A"
ORANGE = "#FF8A3D"
RED = "#E5484D"
BLUE = "#4C8DFF"
PINK = "#FF5C8A"
PURPLE = "#8A5CF6"
GOLD = "#FFC83D"
GOLD_LIGHT = "#FFE9A3"
GREY = "#8A8FA8"
SKY = [0.56, 0.79, 0.93, 1]

# Text anchors (engine TextAnchor).
MIDDLE_LEFT, MIDDLE_CENTER, MIDDLE_RIGHT = 3, 4, 5

PANEL_CONTROLLER = "controllers/ui/panel.json"
MODAL_CONTROLLER = "controllers/ui/modal.json"


# ---- node helpers ----

def rect(pos=(0, 0), size=(100, 100), amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5)):
    amax = amin if amax is None else amax
    return {"type": "RectTransform", "fields": {
        "anchorMin": list(amin), "anchorMax": list(amax), "pivot": list(pivot),
        "anchoredPosition": list(pos), "sizeDelta": list(size)}}


def stretch(inset=0, pivot=(0.5, 0.5)):
    return rect((0, 0), (-2 * inset, -2 * inset), (0, 0), (1, 1), pivot)


def node(name, r=None, scripts=None, children=None, active=True, rotation=None):
    n = {"name": name}
    if not active:
        n["active"] = False
    if rotation is not None:
        n["rotation"] = list(rotation)
    n["scripts"] = ([r] if r else []) + (scripts or [])
    if children:
        n["children"] = children
    return n


def image_script(color, raycast=False):
    fields = {"color": color}
    if not raycast:
        fields["raycastTarget"] = False
    return {"type": "Image", "fields": fields}


def image(name, color, r, children=None, raycast=False, active=True, rotation=None):
    return node(name, r, [image_script(color, raycast)], children, active, rotation)


def text_script(text, size, color=WHITE, align=MIDDLE_CENTER, wrap=True):
    return {"type": "Text", "fields": {"text": text, "fontSize": size, "color": color,
                                        "alignment": align, "wrap": wrap, "raycastTarget": False}}


def text(name, s, size, r=None, color=WHITE, align=MIDDLE_CENTER, extra=None, active=True):
    return node(name, r or stretch(), [text_script(s, size, color, align)] + (extra or []), active=active)


def shadowed(name, s, size, r, color=WHITE, offset=(5, -7)):
    """A label with a soft drop shadow; the bound text node keeps `name`."""
    return node(name + "Label", r, [], [
        text(name + "Shadow", s, size, rect(offset, (0, 0), (0, 0), (1, 1)), SHADOW),
        text(name, s, size, stretch(), color)])


def button(name, color, r, children=None, on_click=None, active=True, extra=None):
    fields = {"pressedColor": [0.85, 0.85, 0.85, 1], "disabledColor": [0.85, 0.85, 0.85, 1]}
    if on_click:
        fields["onClick"] = on_click
    return node(name, r, [image_script(color, True), {"type": "Button", "fields": fields}] + (extra or []),
                children, active)


def diamond(name, size, r, color=GOLD, shine=GOLD_LIGHT, active=True):
    """A gem-shaped coin: a square turned 45 degrees with a lighter core."""
    return image(name, color, r, [image(name + "Shine", shine, rect((0, 0), (size * 0.42, size * 0.42)))],
                 active=active, rotation=(0, 0, 45))


def sprite(name):
    return {"asset": "sprites/ui/%s.json" % name}


def sprite_image(name, color, spr, r, children=None, raycast=False, extra_fields=None, active=True):
    fields = {"color": color, "sprite": sprite(spr)}
    if not raycast:
        fields["raycastTarget"] = False
    fields.update(extra_fields or {})
    return node(name, r, [{"type": "Image", "fields": fields}], children, active)


def animator(controller):
    return {"type": "Animator", "fields": {"controller": {"asset": controller}}}


def ref(name, script=None):
    """A reference by node name, resolved to a path once the scene is built."""
    r = {"$ref": name}
    if script:
        r["script"] = script
    return r


def call(target, script, op, arg=None):
    """A call bound in content on the node named `target`."""
    c = {"node": "$" + target, "script": script, "op": op}
    if arg is not None:
        c["arg"] = arg
    return c


def panel(name, children, controller=PANEL_CONTROLLER, pivot=(0.5, 0.5)):
    # Content starts collapsed; the controller's Idle state keeps it so (and transparent) until
    # the game shows it. The group starts opaque, so a panel left without a controller still
    # shows when the game scales it up.
    content = node("Content", stretch(pivot=pivot), [{"type": "CanvasGroup"}], children)
    content["scale"] = [0, 0, 0]
    return node(name, stretch(), [animator(controller)], [content])


def window(size, children, pos=(0, 0)):
    """The card of a modal panel: the part that pops while the dim behind it just appears."""
    w = node("Window", rect(pos, size), [], children)
    w["scale"] = [0, 0, 0]
    return w


# ---- the twelve panels ----

def side_boost_button_panel():
    # The gift, roulette, daily and location buttons wait for their features: kept, switched off.
    def side(name, pos, inner, anchor=(1, 0.5)):
        return node(name, rect(pos, (170, 170), anchor), [], inner, active=False)

    gift = side("GiftOpenButtonPanel", (-110, 430), [
        image("RaysImage", "#FFE9A399", rect((0, 0), (150, 150)), rotation=(0, 0, 45)),
        button("GiftOpenButton", PINK, rect((0, 0), (150, 150)), on_click=[
            call("GiftPanel", "NodeActivator", "Show"), call("TimeGiftPanel", "TimeGiftPanel", "OnClick_GiftButton")], children=[
            image("GiftImage", WHITE, rect((0, 10), (80, 64)), [
                image("GiftRibbon", GOLD, rect((0, 0), (18, 64)))]),
            image("GiftTimerImage", BAR, rect((0, -58), (150, 40)), [
                text("GiftCounterMainUIText", "1/5", 30)])])])
    roulette = side("GiftRouletteOpenButtons", (-110, 230), [
        button("RouletteOpenButton", BLUE, rect((0, 0), (150, 150)), on_click=[
            call("RouletteWheelPanel", "NodeActivator", "Show")], children=[
            image("RoulettePanelBGImage", "#FFFFFF40", rect((0, 10), (110, 110))),
            diamond("RouletteImage", 70, rect((0, 14), (70, 70)), PURPLE, "#C9B5FF"),
            image("TimerPanelImage", BAR, rect((0, -58), (150, 40)), [
                image("RouletteTimerImage", GREEN, stretch(4)),
                text("RouletteNextFreeSpinText", "FREE", 28)])])])
    daily = side("DailyOpenOverAnimator", (-110, 30), [
        button("DailyOpenButton", GOLD, rect((0, 0), (150, 150)), [text("DailyOpenLabel", "DAILY", 34, color=INK)])])
    location = side("OpenLocation", (-110, -170), [
        button("OpenLocationButton", GREEN, rect((0, 0), (150, 150)), [text("OpenLocationLabel", "MAP", 38)])])
    # Opens the upgrades panel; the panel's close button and the start of play close it.
    general_up = button("GeneralUpButton", PURPLE, rect((110, 230), (150, 150), (0, 0.5)), [
        image("GeneralUpArrow", WHITE, rect((0, 18), (30, 56)), [
            text("GeneralUpArrowHead", "\u25B2", 60, rect((0, 34), (80, 60)))]),
        text("GeneralUpLabel", "UP", 32, rect((0, -48), (150, 44)))],
        on_click=[call("UpgradeSystem", "UpgradeSystem", "ShowPanel")])
    general_up["scripts"][1]["fields"]["sprite"] = sprite("button_ready")
    p = panel("SideBoostButtonPanel", [general_up, gift, roulette, daily, location])
    # Shown with the tap-to-start panel; when play starts the upgrades panel closes too.
    p["scripts"].append({"type": "PanelFollower", "fields": {
        "leader": ref("TapToStartPanel", "Animator"), "follower": ref("SideBoostButtonPanel", "Animator"),
        "onLeaderHidden": [call("UpgradeSystem", "UpgradeSystem", "HidePanel")]}})
    return p


# Colours of the six wheel slots, in slot order; slot i lies at 90 + 60 i degrees on the wheel
# (counter-clockwise from the right), so the wheel's rest angle 360 - 60 i brings it to the top,
# under the pointer.
SLOT_COLORS = ["#FF5C8A", "#FFC83D", "#35C46A", "#4C8DFF", "#FF8A3D", "#8A5CF6"]
WHEEL_RADIUS = 250


def roulette_wheel_panel():
    import math
    slots = []
    for i in range(6):
        a = math.radians(90 + 60 * i)
        pos = (round(WHEEL_RADIUS * math.cos(a), 2), round(WHEEL_RADIUS * math.sin(a), 2))
        n = "Slot%d" % i
        visuals = {"Money": diamond(n + "MoneyPicture", 70, rect((0, 22), (70, 70))),
                   "AutoTap": image(n + "AutoTapPicture", BLUE, rect((0, 22), (80, 80))),
                   "Boost": image(n + "BoostPicture", ORANGE, rect((0, 22), (80, 80))),
                   "FreeSpin": image(n + "FreeSpinPicture", PURPLE, rect((0, 22), (80, 80)))}
        # Each picture carries its amount, so the three unused ones hide with it.
        pictures = [node(n + kind, stretch(), [], [visuals[kind], text(n + kind + "Text", "0", 44, rect((0, -52), (200, 60)), INK)],
                         active=kind == "Money")
                    for kind in ("Money", "AutoTap", "Boost", "FreeSpin")]
        slot = sprite_image(n, SLOT_COLORS[i], "circle", rect(pos, (210, 210)), pictures)
        slot["rotation"] = [0, 0, 60 * i]
        slot["scripts"].append({"type": "RouletteFreeSlot", "fields": {
            "bonusGOs": [ref(n + k) for k in ("Money", "AutoTap", "Boost", "FreeSpin")],
            "descriptionText": [ref(n + k + "Text", "Text") for k in ("Money", "AutoTap", "Boost", "FreeSpin")]}})
        slots.append(slot)
    wheel = sprite_image("RouletteSpinner", "#FFF7E8", "circle", rect((0, 60), (800, 800)), [
        sprite_image("RouletteHub", INK, "circle", rect((0, 0), (120, 120)))] + slots)
    pointer = text("RoulettePointer", "\u25BC", 120, rect((0, 520), (160, 140)), RED)
    spin = button("RouletteSpinButton", GREEN, rect((0, -520), (520, 170)), [text("RouletteSpinText", "SPIN", 70)],
                  on_click=[])
    close = button("RouletteCloseButton", GREY, rect((400, 700), (120, 120)), [text("RouletteCloseText", "X", 64)],
                   on_click=[call("RouletteWheelPanel", "NodeActivator", "Hide")])
    title = shadowed("RouletteTitle", "LUCKY WHEEL", 90, rect((0, 760), (900, 120)))
    return node("RouletteWheelPanel", stretch(), [image_script(DIM, True), {"type": "NodeActivator"}],
                [title, wheel, pointer, spin, close], active=False)


# Gifts in chain order: (kind, effect, icon, hours, minutes); the intervals grow from minutes to hours.
GIFTS = [(0, 60, 3, 0, 5), (4, 1, 2, 0, 15), (1, 120, 0, 0, 45), (0, 180, 3, 2, 0), (4, 2, 2, 4, 0)]
GIFT_COLORS = {0: BLUE, 1: GOLD, 2: PURPLE, 3: ORANGE}


def gift_panel():
    rows = []
    for i, (kind, effect, icon, h, m) in enumerate(GIFTS):
        n = "Gift%d" % i
        rows.append(image(n, CARD, rect((0, 520 - 200 * i), (820, 180)), [
            image(n + "Active", GOLD_LIGHT, stretch(-8), active=False),
            image(n + "Card", CARD, stretch()),
            text(n + "Number", "%d" % (i + 1), 60, rect((-340, 0), (100, 120)), INK),
            sprite_image(n + "Icon", GIFT_COLORS[icon], "circle", rect((-220, 0), (130, 130))),
            text(n + "Effect", "", 60, rect((20, 0), (320, 120)), INK),
            text(n + "Timer", "", 44, rect((290, 0), (200, 120)), GREY),
            node(n + "Taken", stretch(), [image_script("#35C46A99")], [text(n + "TakenMark", "\u2713", 110, rect((320, 0), (140, 140)))],
                 active=False)]))
    take_x2 = button("GiftTakeX2Button", GREEN, rect((0, -560), (680, 160)), [text("GiftTakeX2Text", "TAKE x2", 64)],
                     active=False)
    take = button("GiftTakeButton", GREY, rect((0, -740), (460, 120)), [text("GiftTakeText", "TAKE", 56)], active=False)
    no_more = text("NoMoreGifts", "COME BACK TOMORROW!", 64, rect((0, -560), (900, 140)), GOLD, active=False)
    close = button("GiftCloseButton", GREY, rect((400, 760), (120, 120)), [text("GiftCloseText", "X", 64)],
                   on_click=[call("GiftPanel", "NodeActivator", "Hide")])
    title = shadowed("GiftTitle", "DAILY GIFTS", 84, rect((-40, 760), (700, 120)))
    return node("GiftPanel", stretch(), [image_script(DIM, True), {"type": "NodeActivator"}],
                [title] + rows + [take_x2, take, no_more, close], active=False)


def roulette_win_panel():
    rewards = node("RewardImagesPanel", stretch(), [], [
        diamond("RouletteWinRewardMoney", 180, rect((0, 0), (180, 180))),
        image("RouletteWinRewardAutoclick", BLUE, rect((0, 0), (200, 200)), active=False),
        image("RouletteWinRewardBoost", ORANGE, rect((0, 0), (200, 200)), active=False),
        image("RouletteWinRewardFreeSpin", PURPLE, rect((0, 0), (200, 200)), active=False)])
    card = window((920, 1150), [
        node("RouletteWin", stretch(), [], [
            image("RewardBGImage", CARD, stretch()),
            image("CongratulationsTextPanel", PURPLE, rect((0, 0), (1000, 190), (0.5, 1)), [
                text("CongratulationsText", "CONGRATULATIONS!", 80)]),
            node("RewardImage", rect((0, 210), (300, 300)), [], [rewards]),
            node("RewardTextsPanel", rect((0, -10), (800, 140)), [], [
                text("RouletteRewardValueText", "1000", 110, rect((-10, 0), (420, 140), (0.5, 0.5), pivot=(1, 0.5)),
                     INK, MIDDLE_RIGHT),
                text("RouletteRewardUnitText", "COINS", 70, rect((10, 0), (380, 140), (0.5, 0.5), pivot=(0, 0.5)),
                     INK, MIDDLE_LEFT)]),
            button("RouletteTakeX2RewardButton", GREEN, rect((0, -230), (680, 180)), [
                text("ClaimText", "CLAIM x2", 80)]),
            button("RouletteTakeRewardButton", GREY, rect((0, -440), (460, 130)), [
                text("RouletteTakeRewardText", "CLAIM", 60)])])])
    bg = node("RouletteBG", stretch(), [image_script(DIM, True)])
    return panel("RouletteWinPanel", [bg, card], MODAL_CONTROLLER)


def tap_to_start_panel():
    # The whole screen is the button, so a tap anywhere starts; the label and hand sit low,
    # clear of the level's figures.
    label = shadowed("TapToPlayText", "TAP TO PLAY", 120, rect((0, -560), (1000, 170)))
    label["scripts"].append(animator("controllers/ui/pulse.json"))
    return panel("TapToStartPanel", [
        image("Background", CLEAR, stretch()),
        button("TapToPlayButton", CLEAR, stretch()),
        label,
        hand("TapToPlayHand", rect((40, -760), (220, 220)), "controllers/ui/hand_tap.json")],
        pivot=(0.5, 0.2))


def level_reward_panel():
    card = window((920, 1100), [
        image("Panel", CARD, stretch()),
        image("RewardLevelImage", ORANGE, rect((0, 0), (1000, 190), (0.5, 1)), [
            text("LevelRewardTitleText", "LEVEL 1", 100)]),
        text("LevelRewardTitleText_2", "COMPLETED!", 84, rect((0, -235), (860, 120), (0.5, 1)), INK),
        node("RewardRow", rect((0, 110), (720, 200)), [], [
            diamond("MoneyImage", 110, rect((110, 0), (110, 110), (0, 0.5))),
            text("LevelRewardMoneyText", "600", 130, rect((90, 0), (500, 200), (0.5, 0.5)), INK, MIDDLE_LEFT)]),
        button("LevelRewardX3Button", GREEN, rect((0, -170), (680, 190)), [
            text("LevelRewardX3Label", "CLAIM x3", 84)]),
        button("LevelRewardButton", GREY, rect((0, -390), (460, 130)), [
            text("LevelRewardLabel", "CLAIM", 64)])])
    return panel("LevelRewardPanel", [image("Background", DIM, stretch(), raycast=True), card], MODAL_CONTROLLER)


def level_lose_panel():
    card = window((920, 1100), [
        image("LoseCard", CARD, stretch()),
        image("LoseRibbon", RED, rect((0, 0), (1000, 190), (0.5, 1)), [
            text("LevelLoseTitleText", "LEVEL FAILED", 96)]),
        text("LoseFace", "\u2639", 260, rect((0, 190), (400, 300)), RED),
        text("LevelLoseMoneyText", "NO REWARD THIS TIME", 58, rect((0, -20), (860, 100)), INK),
        button("LevelLoseRestartButton", ORANGE, rect((0, -220), (680, 190)), [
            text("LevelLoseRestartText", "RESTART", 88)]),
        # Respawn has no effect in this game (a haptic pulse only), so it is kept but not offered.
        button("LevelLoseRespawnButton", GREY, rect((0, -440), (460, 130)), [
            text("LevelLoseRespawnText", "RESPAWN", 60)], active=False,
            on_click=[call("GameManager", "GameManager", "OnClick_Respawn")])])
    return panel("LevelLosePanel", [image("LoseBackground", DIM, stretch(), raycast=True), card], MODAL_CONTROLLER)


def player_status_panel():
    toggle = [call("GameManager", "GameManager", "OnClick_ChangeVibrationState")]
    # The strip drops below the settings button, clear of the money on the right.
    strip = node("SettingsAnimation", rect((0, -20), (460, 120), (0, 0), pivot=(0, 1)), [
        image_script(BAR, True), {"type": "Button"}, animator("controllers/ui/settings_strip.json")], [
        node("VibrationParent", stretch(), [], [
            # The stored setting is flipped by GameManager (bound first, so it runs first);
            # VibrationButton then swaps the two buttons and sets the same value.
            button("VibrationOffButton", GREEN, stretch(12), [text("VibrationOffText", "VIBRATION ON", 46)],
                   on_click=toggle),
            button("VibrationOnButton", GREY, stretch(12), [text("VibrationOnText", "VIBRATION OFF", 46)],
                   on_click=toggle, active=False)])])
    strip["scale"] = [1, 0, 1]
    settings = node("SettingsArea", rect((40, -40), (120, 120), (0, 1), pivot=(0, 1)), [{
        "type": "VibrationButton", "fields": {
            "button": ref("SettingsButton", "Button"),
            "buttonOn": ref("VibrationOnButton", "Button"),
            "buttonOff": ref("VibrationOffButton", "Button"),
            "animator": ref("SettingsAnimation", "Animator")}}], [
        button("SettingsButton", BAR, stretch(), [text("SettingsIcon", "\u2699", 96)]),
        strip])
    money_text = text("MoneyText", "0", 66, rect((45, 0), (-130, 0), (0, 0), (1, 1)), extra=[{
        "type": "SetValueWithAnim", "fields": {
            "valueName": "money", "valueText": ref("MoneyText", "Text"), "animSpeed": 4}}])
    money = node("MoneyArea", rect((-40, -40), (400, 120), (1, 1), pivot=(1, 1)), [], [
        image("MoneyBackground", BAR, stretch()),
        diamond("MoneyIcon", 72, rect((62, 0), (72, 72), (0, 0.5))),
        money_text])
    return panel("PlayerStatusPanel", [settings, money], pivot=(0.5, 1))


def upgrades_panel():
    def upgrade(prefix, caption, x):
        texts = [ref(prefix + "UpgradeCostText", "Text"), ref(prefix + "UpgradeLevelText", "Text")]
        priced = [ref(prefix + "UpgradeNameText"), ref(prefix + "UpgradeLevelText"), ref(prefix + "UpgradePricePanel"),
                  ref(prefix + "UpgradeCostText"), ref(prefix + "UpgradeCoin"), ref(prefix + "UpgradeCoinShine")]
        maxed = [ref(prefix + "UpgradeNameText"), ref(prefix + "UpgradeLevelText"), ref(prefix + "UpgradeMaxMark")]
        outlook = {"type": "ButtonOutlook", "fields": {"defaultOutlookId": 0, "outlooks": [
            # 0: affordable, 1: too dear (striped, not pressable), 2: at the cap (gold star, no price).
            {"isInteractable": True, "color": GREEN, "sprite": sprite("button_ready"), "gosToActivate": priced,
             "texts": texts},
            {"isInteractable": False, "color": GREY, "sprite": sprite("button_locked"), "gosToActivate": priced,
             "texts": texts},
            {"isInteractable": False, "color": GOLD, "sprite": sprite("button_max"), "gosToActivate": maxed,
             "texts": texts}]}}
        b = button(prefix + "UpgradeButton", GREEN, rect((x, -40), (310, 300)), [
            text(prefix + "UpgradeNameText", caption, 48, rect((0, 95), (290, 70))),
            text(prefix + "UpgradeLevelText", "LEVEL 1", 40, rect((0, 25), (290, 60))),
            image(prefix + "UpgradePricePanel", "#00000040", rect((0, -90), (280, 90)), [
                diamond(prefix + "UpgradeCoin", 40, rect((-90, 0), (40, 40))),
                text(prefix + "UpgradeCostText", "100", 50, rect((20, 0), (200, 90)))]),
            text(prefix + "UpgradeMaxMark", "MAXED", 44, rect((0, -90), (280, 90)), INK, active=False)],
            extra=[outlook])
        b["scripts"][1]["fields"]["sprite"] = sprite("button_ready")
        return b

    row = node("Horizontal", rect((0, -30), (1020, 300)), [], [
        upgrade("Amount", "AMOUNT", -345), upgrade("Move", "SPEED", 0), upgrade("Earnings", "INCOME", 345)])
    # A card over the lower middle, clear of "TAP TO PLAY" below it.
    card = node("UpgradesCard", rect((0, 540), (1060, 480), (0.5, 0), pivot=(0.5, 0)), [], [
        image("UpgradesCardBackground", CARD, stretch()),
        text("UpgradesTitle", "UPGRADES", 60, rect((0, -50), (700, 80), (0.5, 1)), INK),
        button("UpgradesCloseButton", RED, rect((-50, -50), (84, 84), (1, 1)), [
            text("UpgradesCloseGlyph", "\u2715", 54)],
            on_click=[call("UpgradeSystem", "UpgradeSystem", "HidePanel")]),
        row])
    return panel("UpgradesPanel", [card], pivot=(0.5, 0))


def bonuses():
    """House 0's three timed bonuses under the money chip, each an offer (a round button with a
    draining ring) and, in its place while the bonus runs, a timer."""
    slots = [("Boost", ORANGE, "\u26A1", "BOOST"), ("AutoTap", BLUE, "\u261D", "AUTO"), ("Vip", PURPLE, "\u2605", "VIP")]
    children = []
    for i, (name, color, glyph, label) in enumerate(slots):
        x = -80 - 145 * i
        offer = node(name + "Offer", rect((x, -270), (128, 128), (1, 1)), [
            image_script(color, True), {"type": "Button", "fields": {"pressedColor": [0.85, 0.85, 0.85, 1]}},
            animator("controllers/ui/bonus_open.json")], [
            sprite_image(name + "Ring", GOLD, "ring", rect((0, 0), (150, 150)), extra_fields={
                "type": 3, "fillMethod": 4, "fillOrigin": 2, "fillClockwise": False}),
            text(name + "Glyph", glyph, 60, rect((0, 12), (120, 80))),
            text(name + "Label", label, 26, rect((0, -36), (120, 34)))])
        offer["scripts"][1]["fields"]["sprite"] = sprite("circle")
        timer = node(name + "Timer", rect((x, -270), (140, 128), (1, 1)), [animator("controllers/ui/bonus_open.json")], [
            sprite_image(name + "TimerBack", color, "button_ready", stretch()),
            text(name + "TimerGlyph", glyph, 40, rect((0, 28), (120, 50))),
            text(name + "TimeText", "00:00", 36, rect((0, -24), (140, 50)))])
        children += [offer, timer]
    house = node("House0", stretch(), [], children)
    return node("Bonuses", stretch(), [], [house])


def tap_boost_cue():
    """Shown by ClickBoost while taps keep the boost on: a glow and a badge low on the screen."""
    return node("TapBoostCue", rect((0, 110), (420, 110), (0.5, 0)), [], [
        sprite_image("TapBoostGlow", "#FFC83D99", "glow", rect((0, 0), (560, 220))),
        image("TapBoostBadge", "#2D3150E6", stretch(), [
            text("TapBoostText", "\u26A1 TAP BOOST", 52, stretch(), GOLD)])], active=False)


def hand(name, r, controller):
    """A pointing hand with a soft shadow, moving by its own looping controller."""
    return node(name, r, [animator(controller)], [
        text(name + "Shadow", "\u261D", 190, rect((6, -8), (240, 240)), SHADOW),
        text(name + "Glyph", "\u261D", 190, rect((0, 0), (240, 240)))])


def hint_panel(name, hint_field, hint, controller, size=92):
    # The bound "Hand" is an image; its drawing is the hand glyph above it.
    hand_node = hand("HandIcon", stretch(), controller)
    bound_hand = image("Hand", CLEAR, rect((0, -380), (220, 220)), [hand_node])
    pill = image("HintPill", PILL, rect((0, -640), (960, 170)), [text(hint_field, hint, size)])
    return panel(name, [bound_hand, pill], pivot=(0.5, 0.25))


def chooser_panel(name, icon, icon_color, question, left, right):
    """left and right: (node name, text node name, label); the correct answer is the node
    named "CorrectButton", wherever it sits."""
    def answer(spec, x, color):
        node_name, text_name, label = spec
        return button(node_name, color, rect((x, -620), (450, 190)), [text(text_name, label, 66)])

    return panel(name, [
        # High on the screen, over the backdrop rather than the figures.
        image("Icon", icon_color, rect((0, 690), (150, 150)), [
            text("IconGlyph", icon, 120, rect((0, 0), (200, 200)))]),
        image("InfoBackground", "#FFFFFFEB", rect((0, 470), (940, 240)), [
            text("InfoText", question, 74, stretch(30), INK)]),
        answer(left, -245, PINK),
        answer(right, 245, BLUE)])


def panels():
    # Children draw in order, the last on top. Tap-to-start lies lowest: its full-screen button
    # must not swallow taps meant for the side buttons or upgrades shown with it. The modal
    # panels lie over the hints, the status bar over them (its money counts up after a reward).
    return [
        tap_to_start_panel(),
        side_boost_button_panel(),
        upgrades_panel(),
        hint_panel("CutMinigamePanel", "HoldText", "HOLD TO CUT", "controllers/ui/hand_hold.json"),
        hint_panel("FingersMinigamePanel", "TapText", "TAP THE RIGHT FINGER", "controllers/ui/hand_tap.json", 72),
        hint_panel("PushMinigamePanel", "TapToPushText", "TAP TO PUSH", "controllers/ui/hand_tap.json"),
        # Over the hints, under the modal panels (their dim covers the offers).
        bonuses(),
        tap_boost_cue(),
        chooser_panel("MarriageChooserMinigamePanel", "\u2665", GOLD, "WILL YOU MARRY HIM?",
                      ("CorrectButton", "CorrectText", "YES, I DO!"),
                      ("UncorrectButton", "UncorrectText", "NO WAY!")),
        chooser_panel("PregnancyChooserMinigamePanel", "\u2665", PINK, "A BABY IS ON THE WAY! WHAT NOW?",
                      ("UncorrectButton", "UncorrectText", "HIDE IT"),
                      ("CorrectButton", "CorrectText", "TELL HIM")),
        level_reward_panel(),
        level_lose_panel(),
        player_status_panel(),
        roulette_wheel_panel(),
        gift_panel(),
        roulette_win_panel(),
    ]


# ---- scene ----

# The levels' start view, so the first level opens without a glide.
CAMERA_POS = [0, 1.75, -5]
CAMERA_ROT = [7.63, 0, 0]


def scene():
    camera = {"name": "Main Camera", "tag": "MainCamera", "position": CAMERA_POS, "rotation": CAMERA_ROT,
              "scripts": [
                  {"type": "Camera", "fields": {"fieldOfView": 55, "nearClipPlane": 0.1, "farClipPlane": 200,
                                                "backgroundColor": SKY}},
                  # Follows each view smoothly; a level or mini-game passes its own speed when it wants one.
                  {"type": "CameraMover", "fields": {"isAlwaysMoving": True, "smooth": 2.5, "reachDistance": 0.05,
                                                     "defaultViewTr": ref("CameraDefaultView")}}]}
    light = {"name": "Directional Light", "rotation": [50, -30, 0],
             "scripts": [{"type": "Light", "fields": {"color": [1, 0.96, 0.9, 1], "intensity": 1.1}}]}
    canvas = {"name": "MainCanvas", "scripts": [
        {"type": "Canvas", "fields": {"renderMode": 0, "referenceResolution": [1080, 1920],
                                      "scaleWithScreenSize": True, "matchWidthOrHeight": 0.5}},
        {"type": "GraphicRaycaster"}, {"type": "UIManager"}],
        "children": [node("UI", stretch(), [], panels())]}
    background = {"name": "Background", "scripts": [{"type": "BackgroundScript"}]}

    def manager(name, fields=None, children=None, type_name=None):
        s = {"type": type_name or name}
        if fields:
            s["fields"] = fields
        m = {"name": name, "scripts": [s]}
        if children:
            m["children"] = children
        return m

    def bonus(kind, name, active_time):
        keys = {0: "bonusBoost", 1: "bonusAutoClick", 2: "bonusVip"}
        return {"bonusType": kind, "newDelay": [30, 40], "defaultShowTime": 30, "defaultActiveTime": active_time,
                "saveString": keys[kind], "spaceCorePlacement": {0: "bonus_boost", 1: "bonus_autoclick", 2: "bonus_vip"}[kind],
                "showAnimator": ref(name + "Offer", "Animator"), "timeAnimator": ref(name + "Timer", "Animator"),
                "timeText": ref(name + "TimeText", "Text"), "button": ref(name + "Offer", "Button"),
                "circleSlider": ref(name + "Ring", "Image")}

    game_manager = manager("GameManager", {
        "cameraDefaultTransform": ref("CameraDefaultView"),
        "isBig": False, "guySize": 1.5, "rollerSize": 0.66, "isWithoutUI": False},
        # The pose the camera is put back to when a reward is taken: the usual level start view.
        [{"name": "CameraDefaultView", "position": CAMERA_POS, "rotation": CAMERA_ROT}])
    main_data = manager("MainData", {
        "clearPrefsStoreOnStart": False,
        "baseLevelReward": 600, "nextLevelRewardPercent": 0.1,
        "baseMiniGameReward": 600, "nextMiniGameRewardPercent": 0.1,
        "interStartDelay": 30, "interIntervalDelay": 60, "afterRewardDelay": 30,
        "offlineIncomeMul": 1, "startWithMoney": False,
        "maxNetUpgradeLevel": 10, "maxEarningUpgradeLevel": 10, "maxSpeedUpgradeLevel": 10})
    level_manager = manager("LevelManager", {"alwaysLoadLevelId": -1})
    database = manager("EditorDatabase", {
        "textDatas": [],
        "levelDatas": [{"asset": "levels/level%d.json" % i} for i in range(1, 7)],
        "backgroundColors": [{"asset": "materials/levels/background%d.json" % i} for i in range(1, 7)]})
    roots = [camera, light, canvas, background,
             game_manager, main_data, level_manager, database,
             manager("CoroutineActions"), manager("CollectorScript"),
             manager("EffectsManager"), manager("LevelCompleteExplosion"),
             manager("ShowAds"), manager("SocialEvents"),
             manager("UpgradeSystem"),
             manager("BonusController", {"houses": [{"mainGO": ref("House0"), "bonuses": [
                 bonus(0, "Boost", 120), bonus(1, "AutoTap", 120), bonus(2, "Vip", 180)]}]}),
             manager("ClickBoost", {"activateDuration": 0.5, "activatedCue": ref("TapBoostCue")}),
             manager("TimeManager"),
             manager("RouletteGame", {
                 "spinnerTr": ref("RouletteSpinner"),
                 "rotationSpeed1": 1.2, "rotationSpeed2": 1.5, "minRotationSpeed": 120,
                 "freeSpin": {"maxFreeSpins": 3, "hoursToNew": 2, "secondsToNew": 5},
                 # Boost 30 s, auto tap 30 s, a free spin, money, boost 60 s, two free spins.
                 "bonuses": [{"type": 0, "effect": 30}, {"type": 1, "effect": 30}, {"type": 4, "effect": 1},
                             {"type": 3, "effect": 0}, {"type": 0, "effect": 60}, {"type": 4, "effect": 2}],
                 "slots": [ref("Slot%d" % i, "RouletteFreeSlot") for i in range(6)],
                 "spinButton": ref("RouletteSpinButton", "Button"), "spinButtonText": ref("RouletteSpinText", "Text")}),
             manager("TimeGiftPanel", {
                 "icons": [sprite("circle"), sprite("glow"), sprite("ring"), sprite("circle")],
                 "rewards": [{"activeGO": ref("Gift%dActive" % i), "icon": ref("Gift%dIcon" % i, "Image"),
                              "effectText": ref("Gift%dEffect" % i, "Text"), "timer": ref("Gift%dTimer" % i, "Text"),
                              "takenGO": ref("Gift%dTaken" % i), "iconEnum": icon,
                              "bonusDescription": {"type": kind, "effect": effect},
                              "availableHour": h, "availableMin": m, "availableSec": 0}
                             for i, (kind, effect, icon, h, m) in enumerate(GIFTS)],
                 "noMoreGiftsGO": ref("NoMoreGifts"),
                 "takeButton": ref("GiftTakeButton", "Button"), "takeX2Button": ref("GiftTakeX2Button", "Button")}),
             {"name": "EventSystem", "scripts": [{"type": "EventSystem"}]},
             {"name": "PermanentGO", "scripts": [{"type": "DebugTool"}]}]
    resolve(roots)
    return {"kind": "scene", "name": "Main", "roots": roots}


def resolve(roots):
    """Replaces {"$ref": name} with {"node": path}, and "$name" with the path, of the one node
    of that name."""
    paths = {}

    def walk(n, prefix):
        p = prefix + n["name"]
        paths.setdefault(n["name"], []).append(p)
        for c in n.get("children", []):
            walk(c, p + "/")

    for r in roots:
        walk(r, "")

    def path(name):
        found = paths.get(name, [])
        if len(found) != 1:
            raise SystemExit("reference to %r matches %d nodes" % (name, len(found)))
        return found[0]

    def fix(v):
        if isinstance(v, str) and v.startswith("$"):
            return path(v[1:])
        if isinstance(v, dict):
            if "$ref" in v:
                out = {"node": path(v["$ref"])}
                if "script" in v:
                    out["script"] = v["script"]
                return out
            return {k: fix(x) for k, x in v.items()}
        if isinstance(v, list):
            return [fix(x) for x in v]
        return v

    roots[:] = fix(roots)


# ---- controllers and clips ----

def curve(path, prop, keys, mode="linear"):
    return {"path": path, "property": prop, "keys": keys, "mode": mode}


def scale_curves(path, xy_keys, mode="linear", z=1):
    return [curve(path, "localScale.x", xy_keys, mode), curve(path, "localScale.y", xy_keys, mode),
            curve(path, "localScale.z", [[0, z]], "constant")]


def fade_curve(path, keys, mode="linear"):
    return {"path": path, "script": "CanvasGroup", "field": "alpha", "keys": keys, "mode": mode}


def clip(length, curves, loop=False):
    return {"kind": "clip", "length": length, "loop": loop, "curves": curves}


POP_IN = [[0, 0], [0.18, 1.06], [0.25, 1]]
POP_OUT = [[0, 1], [0.05, 1.04], [0.2, 0]]
# Opaque a little before the pop settles; gone as the pop closes.
FADE_IN = [[0, 0], [0.2, 1]]
FADE_OUT = [[0, 1], [0.2, 0]]


def show_hide_controller(prefix):
    return {"kind": "controller",
            "parameters": [{"name": "IsShow", "type": "bool", "default": False}],
            "states": [{"name": "Idle", "clip": "clips/ui/%s_idle.json" % prefix},
                       {"name": "Show", "clip": "clips/ui/%s_show.json" % prefix},
                       {"name": "Hide", "clip": "clips/ui/%s_hide.json" % prefix}],
            "defaultState": "Idle",
            "transitions": [
                {"from": "Idle", "to": "Show", "conditions": [{"param": "IsShow", "equals": True}]},
                {"from": "Show", "to": "Hide", "conditions": [{"param": "IsShow", "equals": False}]},
                {"from": "Hide", "to": "Show", "conditions": [{"param": "IsShow", "equals": True}]},
                {"from": "Hide", "to": "Idle", "exitTime": 1}]}


def loop_controller(state, clip_name):
    return {"kind": "controller", "parameters": [],
            "states": [{"name": state, "clip": "clips/ui/%s.json" % clip_name, "loop": True}],
            "defaultState": state, "transitions": []}


def assets():
    a = {}
    hidden = fade_curve("Content", [[0, 0]], "constant")
    # Plain panels: the whole Content pops in about its pivot and fades in.
    a["controllers/ui/panel.json"] = show_hide_controller("panel")
    a["clips/ui/panel_idle.json"] = clip(0.1, scale_curves("Content", [[0, 0]], "constant", 0) + [hidden])
    a["clips/ui/panel_show.json"] = clip(0.25, scale_curves("Content", POP_IN) + [fade_curve("Content", FADE_IN)])
    a["clips/ui/panel_hide.json"] = clip(0.2, scale_curves("Content", POP_OUT) + [fade_curve("Content", FADE_OUT)])
    # Modal panels: the dim fades in (at full size at once), the card pops.
    a["controllers/ui/modal.json"] = show_hide_controller("modal")
    a["clips/ui/modal_idle.json"] = clip(0.1, scale_curves("Content", [[0, 0]], "constant", 0) +
                                         scale_curves("Content/Window", [[0, 0]], "constant", 0) + [hidden])
    a["clips/ui/modal_show.json"] = clip(0.25, scale_curves("Content", [[0, 1]], "constant") +
                                         scale_curves("Content/Window", POP_IN) + [fade_curve("Content", FADE_IN)])
    a["clips/ui/modal_hide.json"] = clip(0.2, scale_curves("Content", [[0, 1], [0.2, 0]], "constant") +
                                         scale_curves("Content/Window", POP_OUT) + [fade_curve("Content", FADE_OUT)])
    # The settings strip unfolds below the settings button (played by state name).
    strip_y = lambda keys, mode="linear": [curve("", "localScale.x", [[0, 1]], "constant"),
                                          curve("", "localScale.y", keys, mode)]
    a["controllers/ui/settings_strip.json"] = {
        "kind": "controller", "parameters": [],
        "states": [{"name": "Idle", "clip": "clips/ui/strip_idle.json"},
                   {"name": "Show", "clip": "clips/ui/strip_show.json"},
                   {"name": "Hide", "clip": "clips/ui/strip_hide.json"}],
        "defaultState": "Idle", "transitions": []}
    a["clips/ui/strip_idle.json"] = clip(0.1, strip_y([[0, 0]], "constant"))
    a["clips/ui/strip_show.json"] = clip(0.2, strip_y([[0, 0], [0.15, 1.04], [0.2, 1]]))
    a["clips/ui/strip_hide.json"] = clip(0.15, strip_y([[0, 1], [0.15, 0]]))
    # Bonus offers and timers: bool "isOpen" pops them in and out.
    a["controllers/ui/bonus_open.json"] = {
        "kind": "controller", "parameters": [{"name": "isOpen", "type": "bool", "default": False}],
        "states": [{"name": "Closed", "clip": "clips/ui/bonus_closed.json"},
                   {"name": "Open", "clip": "clips/ui/bonus_open.json"},
                   {"name": "Closing", "clip": "clips/ui/bonus_closing.json"}],
        "defaultState": "Closed",
        "transitions": [
            {"from": "Closed", "to": "Open", "conditions": [{"param": "isOpen", "equals": True}]},
            {"from": "Closing", "to": "Open", "conditions": [{"param": "isOpen", "equals": True}]},
            {"from": "Open", "to": "Closing", "conditions": [{"param": "isOpen", "equals": False}]},
            {"from": "Closing", "to": "Closed", "exitTime": 1}]}
    a["clips/ui/bonus_closed.json"] = clip(0.1, scale_curves("", [[0, 0]], "constant"))
    a["clips/ui/bonus_open.json"] = clip(0.25, scale_curves("", POP_IN))
    a["clips/ui/bonus_closing.json"] = clip(0.2, scale_curves("", POP_OUT))
    # Looping attention moves.
    a["controllers/ui/pulse.json"] = loop_controller("Pulse", "pulse")
    a["clips/ui/pulse.json"] = clip(1.2, scale_curves("", [[0, 1], [0.6, 1.08], [1.2, 1]], "smooth"), True)
    a["controllers/ui/hand_tap.json"] = loop_controller("Tap", "hand_tap")
    a["clips/ui/hand_tap.json"] = clip(0.9, scale_curves("", [[0, 1], [0.12, 0.8], [0.3, 1], [0.9, 1]]), True)
    a["controllers/ui/hand_hold.json"] = loop_controller("Hold", "hand_hold")
    a["clips/ui/hand_hold.json"] = clip(1.6, scale_curves("", [[0, 1], [0.2, 0.82], [1.2, 0.82], [1.45, 1],
                                                             [1.6, 1]]), True)
    return a


def write(rel, data):
    path = os.path.join(CONTENT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    write("scenes/main.json", scene())
    for rel, data in assets().items():
        write(rel, data)
