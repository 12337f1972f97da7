#!/usr/bin/env python3
"""Writes the game-over and ending screens' scene data: the five panels' animators
(assets/animators/GameOver_*.json, GameEnd.json), the two interface templates
(assets/templates/GameOverUI.json, GameEndUI.json) and the scenes that show them
(assets/scenes/GameOverGallery.json, EndingRoom.json, ReviveHouse.json). Edit here and
run tools/regen; the timings of every scene live in this one place."""

import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def write(rel, data):
    path = os.path.join(ROOT, rel)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False, indent=1)
        f.write("\n")


# --- helpers for tracks -------------------------------------------------------------

def alpha(path, keys, component="Image"):
    return {"path": path, "component": component, "field": "color", "channel": "a",
            "keys": [{"t": t, "value": v} for t, v in keys]}


def active(path, keys):
    return {"path": path, "property": "active", "interpolation": "step",
            "keys": [{"t": t, "value": v} for t, v in keys]}


def scale(path, keys, step=False):
    track = {"path": path, "property": "scale",
             "keys": [{"t": t, "value": [v, v] if isinstance(v, (int, float)) else v} for t, v in keys]}
    if step:
        track["interpolation"] = "step"
    return track


def pos(path, keys):
    return {"path": path, "component": "RectTransform", "field": "anchoredPosition",
            "keys": [{"t": t, "value": list(v)} for t, v in keys]}


def rot(path, keys):
    return {"path": path, "property": "rotation", "keys": [{"t": t, "value": v} for t, v in keys]}


def events(*pairs):
    return [{"t": t, "op": op} for t, op in pairs]


def animator(clip):
    # One state that plays once each time the panel is shown, then holds.
    return {"parameters": [], "defaultState": "Show", "clips": {"Show": clip},
            "states": [{"name": "Show", "clip": "Show"}]}


# A white sting flash over the whole scene.
def flash(at):
    return alpha("Flash", [(0, 0), (at - 0.05, 0), (at, 0.7), (at + 0.15, 0)])


# --- the five scenes ----------------------------------------------------------------

END = {"Mom": 4.4, "Dad": 4.4, "Baby": 4.6, "Grandfather": 4.2, "Grandmother": 4.4}

mom = {
    "tracks": [
        alpha("Scene/Bg", [(0, 0), (0.4, 1)]),
        alpha("Scene/Mom", [(0, 0), (0.6, 0.85)]),
        # She comes a step nearer with every footfall.
        scale("Scene/Mom", [(0, 0.3), (0.8, 0.45), (1.6, 0.65), (2.4, 0.95)], step=True),
        pos("Scene/Mom", [(0, (0, 40)), (0.8, (0, 70)), (1.6, (0, 110)), (2.4, (0, 190))]),
        active("Scene/Mom", [(0, True), (3.0, False)]),
        active("Scene/Face", [(0, False), (3.0, True)]),
        scale("Scene/Face", [(0, 1.3), (3.0, 1.3), (3.5, 1.0)]),
        flash(3.0),
    ],
    "events": events((0.8, "PlayFootSound"), (1.6, "PlayFootSound"), (2.4, "PlayFootSound"),
                     (3.0, "PlayShowSound"), (END["Mom"], "ActiveEndPanel")),
}

dad = {
    "tracks": [
        alpha("Scene/Bg", [(0, 0), (0.3, 1)]),
        alpha("Scene/Shadow", [(0, 0), (0.8, 0.5), (2.6, 0.9)]),
        scale("Scene/Shadow", [(0, 0.8), (2.6, 1.15)]),
        active("Scene/Shadow", [(0, True), (2.8, False)]),
        active("Scene/Hand", [(0, False), (1.0, True)]),
        scale("Scene/Hand", [(0, 1.4), (1.0, 1.4), (1.1, 1.0)]),
        active("Scene/Face", [(0, False), (2.8, True)]),
        alpha("Scene/Face", [(0, 0), (2.8, 0), (3.0, 0.95)]),
        scale("Scene/Face", [(0, 1.3), (2.8, 1.3), (3.1, 1.0)]),
        flash(2.8),
    ],
    "events": events((0.0, "StartAnimation"), (1.0, "PlayHandHitSound"), (1.4, "StartStampSubHands"),
                     (2.8, "EndAnimation"), (2.8, "PlayShowSound"), (END["Dad"], "ActiveEndPanel")),
}

baby = {
    "tracks": [
        alpha("Scene/Bg", [(0, 0), (0.3, 1)]),
        # Three bounces, each one nearer.
        pos("Scene/Baby", [(0, (0, 200)), (0.45, (0, 110)), (0.6, (0, 220)), (0.9, (0, 90)),
                           (1.2, (0, 240)), (1.5, (0, 60)), (1.8, (0, 260))]),
        scale("Scene/Baby", [(0, 0.35), (0.6, 0.5), (1.2, 0.72), (1.8, 1.0), (2.2, 1.0), (2.3, 1.12),
                             (2.4, 1.0)]),
        active("Scene/Baby", [(0, True), (2.8, False)]),
        active("Scene/Face", [(0, False), (2.8, True)]),
        scale("Scene/Face", [(0, 1.4), (2.8, 1.4), (3.1, 1.0)]),
        flash(2.8),
    ],
    "events": events((0.6, "PlayBounceSound"), (1.2, "PlayBounceSound"), (1.8, "PlayBounceSound"),
                     (2.2, "PlaySmileSound"), (2.8, "PlayBabyGameOver"), (2.8, "PlayShowSound"),
                     (END["Baby"], "ActiveEndPanel")),
}

grandfather = {
    "tracks": [
        alpha("Scene/Bg", [(0, 0), (0.3, 1)]),
        active("Scene/DoorOpen", [(0, True), (1.2, False)]),
        active("Scene/DoorShut", [(0, False), (1.2, True), (2.3, False)]),
        # The slam shakes the room.
        pos("Scene", [(0, (0, 0)), (1.2, (0, 0)), (1.25, (24, -12)), (1.3, (-18, 10)), (1.35, (12, -4)),
                      (1.45, (0, 0))]),
        alpha("Dark", [(0, 0), (1.5, 0), (2.2, 0.85), (2.3, 0)]),
        active("Scene/Face", [(0, False), (2.3, True)]),
        scale("Scene/Face", [(0, 1.5), (2.3, 1.5), (2.55, 1.0)]),
        flash(2.3),
    ],
    "events": events((1.2, "PlayFootSound"), (2.3, "PlayScreamSound"), (2.3, "PlayShowSound"),
                     (END["Grandfather"], "ActiveEndPanel")),
}

grandmother = {
    "tracks": [
        alpha("Scene/Bg", [(0, 0), (0.4, 1)]),
        # Rocking in her chair, back turned; she stops, and turns.
        rot("Scene/Back", [(0, -2), (0.8, 2), (1.6, -2), (2.2, 0)]),
        scale("Scene/Back", [(0, [1, 1]), (2.4, [1, 1]), (2.6, [0.05, 1])]),
        active("Scene/Back", [(0, True), (2.6, False)]),
        active("Scene/Face", [(0, False), (2.6, True)]),
        scale("Scene/Face", [(0, 1.4), (2.6, 1.4), (2.85, 1.0)]),
        flash(2.6),
    ],
    "events": events((2.6, "PlayScreamSound"), (2.6, "PlayShowSound"), (END["Grandmother"], "ActiveEndPanel")),
}

SCENES = [
    ("Mom", "GameOver_Ghost1_Mom", mom),
    ("Dad", "GameOver_Ghost2_Dad", dad),
    ("Baby", "GameOver_Ghost3_Baby", baby),
    ("Grandfather", "GameOver_Ghost4_Grandfather", grandfather),
    ("Grandmother", "GameOver_Ghost5_Grandmother", grandmother),
]

for name, _, clip in SCENES:
    write(f"assets/animators/GameOver_{name}.json", animator(clip))

# --- the game-over interface --------------------------------------------------------

STRETCH = {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}


def rect(size, at=(0, 0), anchor=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
            "sizeDelta": list(size), "anchoredPosition": list(at)}


def image(sprite, color=None, raycast=False):
    c = {"type": "Image", "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite
    if color:
        c["color"] = color
    return c


def obj(name, components, children=None, active=True):
    o = {"name": name, "components": components}
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    return o


def picture(name, sprite, size, at=(0, 0), active=True, color=None):
    return obj(name, [rect(size, at), image(sprite, color)], active=active)


def flash_layer():
    return obj("Flash", [STRETCH, image(None, [0.85, 0.92, 1.0, 0])])


def panel(name, component, scene_children, extra_components=None, extra_children=None):
    # The panel's own full-screen image blocks pointers to the game while it shows.
    comps = [STRETCH, image(None, [0.027, 0.039, 0.07, 1], raycast=True),
             {"type": "Animator", "controller": f"GameOver_{name}"},
             {"type": component, **(extra_components or {})}]
    children = [obj("Scene", [STRETCH], scene_children)] + (extra_children or []) + [flash_layer()]
    return obj(f"Panel_{name}", comps, children, active=False)


FULL = (1920, 1080)
panels = [
    panel("Mom", "GameOver_Ghost1_Mom", [
        picture("Bg", "go_hall_bg", FULL),
        picture("Mom", "go_mom_full", (360, 760), (0, 40)),
        picture("Face", "go_mom_face", FULL, active=False),
    ]),
    panel("Dad", "GameOver_Ghost2_Dad", [
        picture("Bg", "go_glass_bg", FULL),
        picture("Shadow", "go_dad_shadow", (1120, 840), (0, 140)),
        picture("Face", "go_dad_face", (1400, 1080), active=False),
        picture("Hand", "go_hand", (360, 450), (-200, -60), active=False),
        obj("SubHands", [STRETCH],
            [picture(f"SubHand{i}", "go_hand", (300, 375), active=False) for i in range(8)]),
        obj("AreaBottomLeft", [rect((0, 0), (-760, 380))]),
        obj("AreaTopRight", [rect((0, 0), (760, -380))]),
    ], extra_components={
        "subHandPool": [f"GameOverUI/Panel_Dad/Scene/SubHands/SubHand{i}" for i in range(8)],
        "randomArea_BottomLeft": "GameOverUI/Panel_Dad/Scene/AreaBottomLeft",
        "randomArea_TopRight": "GameOverUI/Panel_Dad/Scene/AreaTopRight",
    }),
    panel("Baby", "GameOver_Ghost3_Baby", [
        picture("Bg", "go_nursery_bg", FULL),
        picture("Baby", "go_baby", (420, 420), (0, 200)),
        picture("Face", "go_baby_face", FULL, active=False),
    ]),
    panel("Grandfather", "GameOver_Ghost4_Grandfather", [
        picture("Bg", "go_study_bg", FULL),
        picture("DoorOpen", "go_door_open", (560, 840), (-140, 0)),
        picture("DoorShut", "go_door_shut", (560, 840), (0, 0), active=False),
        picture("Face", "go_grandfather_face", FULL, active=False),
    ], extra_children=[obj("Dark", [STRETCH, image(None, [0, 0, 0, 0])])]),
    panel("Grandmother", "GameOver_Ghost5_Grandmother", [
        picture("Bg", "go_parlor_bg", FULL),
        picture("Back", "go_gm_back", (630, 690), (0, 130)),
        picture("Face", "go_gm_face", FULL, active=False),
    ]),
]

INK = [0.165, 0.118, 0.078, 1]


def label(name, size, at, word=None, text="", font_size=44, rich=False):
    comps = [rect(size, at), {"type": "Text", "text": text, "fontSize": font_size, "alignment": 4,
                              "color": INK, "raycastTarget": False, "supportRichText": rich}]
    if word:
        comps.append({"type": "Translator", "wordId": word})
    return obj(name, comps)


def button(name, at, op, icon, word, focus):
    return obj(name, [rect((300, 96), at), image("go_button", raycast=True),
                      {"type": "Button", "onClick": [
                          {"target": "GameOverUI", "component": "GameOverUIController", "op": op}]},
                      {"type": "ButtonFocus", **focus}],
               [picture("Icon", icon, (56, 56), (-104, 0)),
                # Room for five CJK characters at 40 on one line (Japanese "get up").
                label("Label", (228, 80), (36, 0), word=word, font_size=40)])


end_panel = obj("EndPanel", [STRETCH, {"type": "CanvasGroup", "alpha": 0}], [
    picture("Paper", "go_paper", (760, 520)),
    label("Title", (640, 90), (0, -170), word="게임오버제목", font_size=64),
    label("ReviveText", (640, 120), (0, -40), font_size=38, rich=True),
    button("ReviveButton", (-170, 130), "ClickLoadSavePoint", "go_icon_revive", "부활하기",
           {"isDefault": True, "order": 0, "arrowNavigation": True}),
    # No cancel control: Escape stays the game's back key (the quit question), so a
    # player reaching for it never throws the house away by accident.
    button("RetryButton", (170, 130), "ClickRetry", "go_icon_retry", "다시하기",
           {"order": 1, "arrowNavigation": True}),
], active=False)

game_over_ui = {"objects": [obj("GameOverUI", [
    {"type": "Canvas", "sortingOrder": 50},
    {"type": "GameOverUIController",
     "backImage": "GameOverUI/Back",
     "endPanelCanvasGroup": "GameOverUI/EndPanel",
     "gameOverPanel_Mom": "GameOverUI/Panel_Mom",
     "gameOverPanel_Dad": "GameOverUI/Panel_Dad",
     "gameOverPanel_Baby": "GameOverUI/Panel_Baby",
     "gameOverPanel_Grandfather": "GameOverUI/Panel_Grandfather",
     "gameOverPanel_Grandmother": "GameOverUI/Panel_Grandmother",
     "freeReviveCount": 2,
     "rewardReviveCount": 3,
     "reviveText": "GameOverUI/EndPanel/ReviveText",
     "reviveButton": "GameOverUI/EndPanel/ReviveButton"},
], panels + [obj("Back", [STRETCH, image("go_backdrop", [1, 1, 1, 0])]), end_panel])]}
write("assets/templates/GameOverUI.json", game_over_ui)

# --- the ending ---------------------------------------------------------------------

# PlayGameEnd at 3.5 s fades the in-game screen to black 3 s later over 2 s; this panel
# sits above that screen, so it darkens on the same beat itself.
write("assets/animators/GameEnd.json", animator({
    "tracks": [
        alpha("Dawn", [(0, 0), (1.5, 1)]),
        scale("Dawn", [(0, 1.0), (8.5, 1.1)]),
        alpha("Black", [(0, 0), (6.5, 0), (8.5, 1)]),
    ],
    "events": events((2.0, "PlaySoundPlayerLaugh"), (3.5, "PlayGameEnd")),
}))

game_end_ui = {"objects": [obj("GameEndUI", [
    {"type": "Canvas", "sortingOrder": 60},
    {"type": "GameEndUIController", "gameEndPanel": "GameEndUI/GameEndPanel"},
], [obj("GameEndPanel", [STRETCH, image(None, [0, 0, 0, 1], raycast=True),
                         {"type": "Animator", "controller": "GameEnd"}, {"type": "GameEnd"}],
        [picture("Dawn", "go_end_dawn", FULL), obj("Black", [STRETCH, image(None, [0, 0, 0, 0])])],
        active=False)])]}
write("assets/templates/GameEndUI.json", game_end_ui)

# --- a gallery scene: the five scenes one after the other -----------------------------

SFX = {"Knocking": 4, "GrandfatherScream": 5, "BabySmile": 6, "GhostShow": 7, "GrandmotherScream": 8,
       "BabyGameOver": 10, "ChildScream": 11, "PlayerLaugh": 12, "Switch": 13, "SlumDoor": 17,
       "MomFoot": 30, "HandHit": 48}
GALLERY_STEP = 7.0


def invoke(name, at, target, component, op, arg=None):
    call = {"target": target, "component": component, "op": op}
    if arg is not None:
        call["arg"] = arg
    return obj(name, [{"type": "Object_Invoke", "invokeTime": at, "onInvoke": [call]}])


gallery = [invoke(f"Show{i}", 0.3 + GALLERY_STEP * i, "GameOverUI", "GameOverUIController",
                  "ActiveGameOverPanel", i) for i in range(5)]
gallery += [invoke(f"Hide{i}", 0.3 + GALLERY_STEP * i + 6.5, "GameOverUI", "GameOverUIController",
                   "InactiveAllGameOverPanel") for i in range(5)]
write("assets/scenes/GameOverGallery.json", {"objects": [
    obj("Managers", [{"type": "EventManager"}, {"type": "DataManager"},
                     {"type": "SoundManager", "audioSourceCount": 4,
                      "sfxResourceTypes": list(SFX.values()), "sfxResourceClips": list(SFX.keys())},
                     {"type": "LocalizationManager"}]),
    {"name": "Camera", "position": [0, 0, -10],
     "components": [{"type": "Camera", "orthographicSize": 4, "backgroundColor": [0, 0, 0, 1]}]},
    {"name": "GameOverUI", "template": "GameOverUI"},
    obj("Gallery", [], gallery),
]})

# --- the ending room: the last ending show and the ending, in a room of their own ---------

import copy


def from_player_room(*names):
    with open(os.path.join(ROOT, "assets", "scenes", "PlayerRoom.json"), encoding="utf-8") as f:
        objects = {o["name"]: o for o in json.load(f)["objects"]}
    return [copy.deepcopy(objects[n]) for n in names]


def ending_room():
    managers, camera, ambient, floor, walls, start, child, prints, item, canvas = from_player_room(
        "Managers", "Camera", "Ambient", "Floor", "Walls", "Start", "Child", "Footprints", "FlashlightItem",
        "Canvas")
    managers = {"name": "Managers", "template": "Managers"}
    # The flashlight is picked up in the first steps.
    item["position"] = [-1.2, -2.0]
    for comp in ambient["components"]:
        comp["color"] = [0.3, 0.32, 0.45, 0.12]

    # The family stands along the far wall; each body lies where its ghost stood.
    family = [("dad", -5.0, 0.8), ("mom", -2.4, 1.0), ("baby", -0.4, 0.6), ("grandmother", 3.4, 0.8),
              ("grandfather", 5.4, 0.6)]
    members = []
    for name, x, y in family:
        members.append({"name": f"{name.capitalize()}Ghost", "position": [x, y], "components": [
            {"type": "SpriteRenderer", "sprite": f"ghost_{name}_stand_0", "sortingLayerName": "Object"}]})
        members.append({"name": f"{name.capitalize()}Body", "position": [x, y - 0.2], "active": False,
                        "components": [{"type": "SpriteRenderer", "sprite": f"body_{name}",
                                        "sortingLayerName": "Object"}]})
    light = {"name": "RoomLight", "position": [0, 1.0], "components": [
        {"type": "Light2D", "lightType": 0, "color": [1.0, 0.92, 0.75, 1.0], "outerRadius": 9,
         "shadowsEnabled": False},
        {"type": "VisibleElement_Light", "blinkOnAlpha": 0.9}]}

    def zone(name, x, calls):
        return {"name": name, "position": [x, -2.0], "components": [
            {"type": "BoxCollider2D", "size": [0.6, 1.6], "isTrigger": True},
            {"type": "Object_Trigger", "onTriggerEnter": calls}]}

    show = {"name": "LastEndingShow", "components": [
        {"type": "Object_LastEndingShow", "lightObj": "RoomLight",
         **{f"{n}DeadBody": f"{n.capitalize()}Body" for n, _, _ in family},
         **{f"{n}Ghost": f"{n.capitalize()}Ghost" for n, _, _ in family}}]}
    ending = {"name": "GameEnding", "components": [
        {"type": "Object_GameEnding", "childTrans": "EndSpot"}]}
    show_zone = zone("ShowTrigger", 0.6, [
        {"target": "LastEndingShow", "component": "Object_LastEndingShow", "op": "ShowDisappearGhost"},
        {"target": "ShowTrigger", "op": "SetActive", "arg": False}])
    end_zone = zone("EndTrigger", 4.6, [
        {"target": "GameEnding", "component": "Object_GameEnding", "op": "GameEnding"},
        {"target": "EndTrigger", "op": "SetActive", "arg": False}])
    return {"objects": [managers, camera, ambient, floor, walls, start, child, prints, item, light] + members +
            [show, ending, show_zone, end_zone, {"name": "EndSpot", "position": [4.6, 3.0]}, canvas,
             {"name": "InGameUI", "template": "InGameUI"}, {"name": "GameEndUI", "template": "GameEndUI"}]}


write("assets/scenes/EndingRoom.json", ending_room())

# --- the revive house: the streaming test house with a ghost and the game-over screen ------

import sys

sys.path.insert(0, os.path.join(ROOT, "tools"))
import ghost_rooms  # noqa: E402  the ghosts as the ghost rooms build them


def revive_house():
    with open(os.path.join(ROOT, "assets", "scenes", "StreamTest.json"), encoding="utf-8") as f:
        scene = json.load(f)
    # The game's own managers: the whole sound bank, advertising, analytics, words.
    scene["objects"] = [{"name": "Managers", "template": "Managers"} if o["name"] == "Managers" else o
                        for o in scene["objects"]]
    # Dad paces the second piece's bathroom; he belongs to the house, not to a piece,
    # so he lives on through a revive and resumes.
    scene["objects"] += ghost_rooms.dad_ghost(26.0, 0.0, [[24.0, 0.0], [28.0, 0.0]])
    scene["objects"].append({"name": "GameOverUI", "template": "GameOverUI"})
    return scene


write("assets/scenes/ReviveHouse.json", revive_house())
