#!/usr/bin/env python3
"""Writes the house: the play scene assets/scenes/InGame.json with its first piece,
the chain of piece templates assets/templates/Map_0_0.json, Map_1.json ... Map_5.json
and Map_Final.json, and assets/scenes/InGame_FinalMap.json (the play scene starting
at the last room). Run from the repository root after changing the layout; the JSON
files are checked in.

Every piece is laid on one row: its west doorway and east doorway sit at y = 0, so a
piece's east end is the next one's west end. Rooms are named "<Room>__NN"; a room
bundle per piece shows only the room the child stands in.
"""
import copy
import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import ghost_rooms as gr  # noqa: E402  the ghosts' own shape, shared with their test rooms

ROOT = os.path.join(os.path.dirname(__file__), "..")
ASSETS = os.path.join(ROOT, "assets")
WALL = [0.5, 0.46, 0.42, 1]
# The wall tops' edge: lighter than the top, so under the faint light about the child the
# room's outline reads with the beam elsewhere; far off it is as dark as the rest.
WALL_RIM = [1, 1, 1, 0.6]
RIM = 0.05  # its width, world units
T = 0.4  # wall thickness
GAP = 0.9  # half a doorway between pieces and rooms
FOOT_LAYER = {"floor_wood": 0, "floor_ground": 0, "floor_tile": 8, "floor_water": 4, "floor_carpet": 10,
              "floor_mat": 11}
CHILD_SCALE = 2.6  # the child's art fills a third of its canvas: about 50 px at the desktop camera
GHOST_SCALE = 3.4
BABY_SCALE = 2.4
CAMERA_SIZE = 5.0  # about 10 units of height on screen
NEAR_LIGHT_REACH = 5.0  # units: how far the faint light about the child reaches


# ----------------------------------------------------------------------------- helpers

def relocate(objs, prefix, names):
    """Rewrites references written from the top of a room file ("Mom/BreathSound")
    so they point into a piece ("Map_1/Mom/BreathSound")."""
    def fix(v):
        if isinstance(v, str):
            for n in names:
                if v == n or v.startswith(n + "/"):
                    return prefix + v
            return v
        if isinstance(v, list):
            return [fix(x) for x in v]
        if isinstance(v, dict):
            return {k: (fix(x) if k not in ("name", "type", "sprite", "clip", "controller", "op", "component",
                                             "sortingLayerName", "template", "tag", "comment") else x)
                    for k, x in v.items()}
        return v
    return [fix(o) for o in objs]


def scaled_figures(objs, scale):
    for o in objs:
        for c in o.get("children", []):
            if c["name"] in ("Body", "Glow"):
                c["scale"] = scale
            if c["name"] == "GhostHead":
                scaled_figures([c], scale)
    return objs


def wall(name, x, y, w, h):
    # The wall drawn in the rim's colour, its top inset by the rim's width on every side
    # (the child's scale undoes the wall's own, so the rim is as wide on a long wall as
    # on a short one).
    top = {"name": "Top", "scale": [round(max(w - 2 * RIM, 0.01) / w, 4), round(max(h - 2 * RIM, 0.01) / h, 4)],
           "components": [{"type": "SpriteRenderer", "sprite": "wall", "sortingLayerName": "Object",
                           "color": WALL}]}
    return {"name": name, "position": [round(x, 3), round(y, 3)], "scale": [round(w, 3), round(h, 3)],
            "components": [
                {"type": "SpriteRenderer", "sprite": "wall_rim", "sortingLayerName": "Object", "sortingOrder": -1,
                 "color": WALL_RIM},
                {"type": "BoxCollider2D", "size": [1, 1]},
                {"type": "ShadowCaster2D", "shape": 2},
                {"type": "NavMeshObstacle2D", "shape": 2}],
            "children": [top]}


def hwall(name, x0, x1, y, gaps=()):
    """A wall along x from x0 to x1 at y, with doorways (from, to) cut out."""
    out, start = [], x0
    for i, (a, b) in enumerate(sorted(gaps) + [(x1, x1)]):
        if a - start > 0.01:
            out.append(wall(f"{name}{i}", (start + a) / 2, y, a - start, T))
        start = b
    return out


def vwall(name, x, y0, y1, gaps=()):
    out, start = [], y0
    for i, (a, b) in enumerate(sorted(gaps) + [(y1, y1)]):
        if a - start > 0.01:
            out.append(wall(f"{name}{i}", x, (start + a) / 2, T, a - start))
        start = b
    return out


def floor(x0, x1, y0, y1, sprite, name="Floor"):
    """Floor art repeated over the floor (one renderer, a 1-unit tile), a trigger on the
    floor kind's layer (footsteps follow it) and the navigation floor under it."""
    # Reaching under the walls: a doorway in a wall is floor too.
    x0, x1, y0, y1 = x0 - T / 2, x1 + T / 2, y0 - T / 2, y1 + T / 2
    w, h = round(x1 - x0, 4), round(y1 - y0, 4)
    centre = [round((x0 + x1) / 2, 4), round((y0 + y1) / 2, 4)]
    tiles = {"name": "Tiles", "position": centre, "components": [
        {"type": "SpriteRenderer", "sprite": sprite, "sortingLayerName": "Floor", "drawMode": 2,
         "size": [w, h], "tileSize": [1, 1]},
        {"type": "VisibleElement_Floor"}]}
    return {"name": name, "layer": FOOT_LAYER[sprite], "components": [
        {"type": "BoxCollider2D", "isTrigger": True, "size": [x1 - x0, y1 - y0],
         "offset": [(x0 + x1) / 2, (y0 + y1) / 2]},
        {"type": "NavMeshFloor2D", "shape": 0, "size": [x1 - x0, y1 - y0], "offset": [(x0 + x1) / 2, (y0 + y1) / 2]}],
        "children": [tiles]}


def prop(name, sprite, x, y, size=None, rotation=0, layer="Object", circle=None):
    """Furniture seen from above: blocks walking and casts a shadow when it has a size."""
    comps = [{"type": "SpriteRenderer", "sprite": sprite, "sortingLayerName": layer},
             {"type": "VisibleElement_Object"}]
    if size:
        comps += [{"type": "BoxCollider2D", "size": size}, {"type": "ShadowCaster2D", "shape": 2},
                  {"type": "NavMeshObstacle2D", "shape": 2}]
    if circle:
        comps += [{"type": "CircleCollider2D", "radius": circle}, {"type": "ShadowCaster2D", "shape": 1}]
    if layer == "Object" and not size and not circle:
        comps.append({"type": "SortingOrderByY"})
    o = {"name": name, "position": [x, y], "components": comps}
    if rotation:
        o["rotation"] = rotation
    return o


def lamp(name, x, y, alpha=0.5, radius=4.0, blink=None, color=(1, 0.82, 0.55)):
    """A ceiling lamp: a point light and its fitting; `blink` (on, off) seconds makes it blink."""
    el = {"type": "VisibleElement_Light", "useBlink": bool(blink), "blinkOnAlpha": alpha,
          "blinkOffAlpha": 0.05 if blink else alpha, "blinkTime": blink[0] if blink else 1,
          "blinkOffTime": blink[1] if blink else 0.1}
    return {"name": name, "position": [x, y], "components": [
        {"type": "SpriteRenderer", "sprite": "lamp", "sortingLayerName": "Effect"}, el],
        "children": [{"name": "Bulb", "components": [
            {"type": "Light2D", "color": list(color) + [alpha], "outerRadius": radius, "innerRadius": 0.4,
             "falloff": 1.3, "shadowsEnabled": True, "lightType": 0}]}]}


def candle(name, x, y):
    """A flickering flame with a soft glow sprite."""
    return {"name": name, "position": [x, y], "components": [
        {"type": "LightFlashing", "onLightA": 0.7, "offLightA": 0.35, "time": 0.25}], "children": [
        {"name": "Flame", "components": [{"type": "Light2D", "color": [1, 0.55, 0.25, 0.7], "outerRadius": 2.4,
                                          "shadowsEnabled": True, "lightType": 0}]},
        {"name": "Glow", "scale": 1.2, "components": [
            {"type": "LightSprite2D", "sprite": "glow", "color": [0.7, 0.7, 0.7, 1], "affectsReceivers": False}]}]}


def zone_box(name, x, y, w, h, enter=(), exit_=(), check_player=True, tag=None, active=True):
    o = {"name": name, "position": [x, y], "components": [
        {"type": "BoxCollider2D", "isTrigger": True, "size": [w, h]},
        {"type": "Object_Trigger", "checkPlayer": check_player, "onTriggerEnter": list(enter),
         "onTriggerExit": list(exit_)}]}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    return o


def call(target, component, op, arg=None, dynamic=False):
    c = {"target": target, "component": component, "op": op}
    if arg is not None:
        c["arg"] = arg
    if dynamic:
        c["dynamic"] = True
    return c


def once(path):
    return call(path, "Object_Trigger", "ControlActive", False)


def sfx(name, number):
    return {"name": name, "components": [{"type": "Object_Sound", "playSfx": number, "playCount": 1}]}


def guide(key):
    # Through the piece's own forwarder: a template cannot name the scene's screen.
    return call("GUIDE", "Object_ControlGuidePanel", "ActiveDurationGuidePanel", key)


def funnel(name, kind):
    return {"name": name, "components": [{"type": "Object_SendFunnelEvent", "funnelType": kind}]}


def spatial(name, clip, caption=None, loop=True, play=True, volume=1.0, min_d=1.5, max_d=14, pos=(0, 0)):
    comps = [{"type": "AudioSource", "clip": clip, "loop": loop, "playOnAwake": play, "volume": volume,
              "spatialBlend": 1, "minDistance": min_d, "maxDistance": max_d}]
    if caption:
        comps.append({"type": "SoundCaption", "captionKey": caption})
    return {"name": name, "position": list(pos), "components": comps}


def caption_on(objs, child_name, key):
    """Adds a caption to a named sound child of a ghost (searching the head too), unless
    the ghost already brings its own."""
    for o in objs:
        for c in o.get("children", []):
            has = any(k["type"] == "SoundCaption" for k in c.get("components", []))
            if c["name"] == child_name and not has:
                c["components"].append({"type": "SoundCaption", "captionKey": key})
            caption_on([c], child_name, key)


def music_box(name, x, y, prefix, reach=1.2):
    """`reach`: the zone's radius, wide enough that walking by on the way counts as
    reaching the box; a box the way turns at keeps a small one (and counts as passed only
    that close), so the melody does not move on before the turn, and so does the last
    box of a piece, in its east doorway, so the melody rests only for the step over the
    threshold (the next piece brings its boxes as the child crosses)."""
    path = prefix + name
    box = {"type": "MusicBox"}
    if reach < 1.2:
        box["passRange"] = reach + 0.1
    return {"name": name, "position": [x, y], "components": [
        {"type": "Animator", "controller": "MusicBox"},
        {"type": "NavMeshAgent2D", "speed": 0, "updatePosition": False, "updateRotation": False, "radius": 0.3},
        box],
        "children": [{"name": "Body", "components": [
            {"type": "SpriteRenderer", "sprite": "musicbox_0", "sortingLayerName": "Object"},
            {"type": "SortingOrderByY"}]},
            {"name": "Zone", "components": [
            {"type": "CircleCollider2D", "radius": reach, "isTrigger": True},
            {"type": "Object_Trigger", "onTriggerEnter": [call(path, "MusicBox", "OnEnterPlayer", dynamic=True)]}]},
            {"name": "Glint", "components": [{"type": "Light2D", "color": [1, 0.85, 0.6, 0.35], "outerRadius": 0.9,
                                              "shadowsEnabled": False, "lightType": 0}]}]}


def door(name, x, y, kind, prefix):
    leaf = {"ordinary": "door_leaf", "locked": "door_leaf_locked", "oneway": "door_leaf_oneway"}[kind]
    path = prefix + name
    return {"name": name, "position": [x, y], "components": [
        {"type": "Rigidbody2D", "bodyType": 2}, {"type": "Animator", "controller": "Door"},
        {"type": "Door", "collisionObject": path + "/Collision", "doorAnimator": path, "isLock": kind == "locked",
         "autoClose": kind == "oneway"}], "children": [
        {"name": "Frame", "components": [{"type": "SpriteRenderer", "sprite": "door_frame", "sortingLayerName": "Object"}]},
        {"name": "Hinge", "position": [-0.61, 0], "children": [{"name": "Leaf", "components": [
            {"type": "SpriteRenderer", "sprite": leaf, "sortingLayerName": "Object", "sortingOrder": 2}]}]},
        {"name": "Collision", "components": [{"type": "BoxCollider2D", "size": [1.24, 0.2]},
                                             {"type": "ShadowCaster2D", "shape": 2}]}]}


_prop_room = None


def from_prop_room(names, prefix, at, elsewhere=None):
    """Copies event props (with their zones and sounds) out of the prop room, moved by `at`
    and wired into the piece."""
    global _prop_room
    if _prop_room is None:
        with open(os.path.join(ASSETS, "scenes", "PropRoom.json")) as f:
            _prop_room = {o["name"]: o for o in json.load(f)["objects"]}
    objs = []
    for n in names:
        o = copy.deepcopy(_prop_room[n])
        p = o.get("position", [0, 0])
        o["position"] = [round(p[0] + at[0], 3), round(p[1] + at[1], 3)]
        objs.append(o)
    objs = relocate(objs, prefix, list(names))
    # References to props of the prop room that this piece does not copy.
    for old, new in (elsewhere or {}).items():
        objs = json.loads(json.dumps(objs).replace('"target": "%s"' % old, '"target": "%s"' % new))
    return objs


def room(name, children):
    return {"name": name, "children": children}


def room_zone(piece, rooms_path, room_name, x0, x1, y0, y1):
    num = room_name.split("__")[1]
    return {"name": f"Zone__{num}", "position": [(x0 + x1) / 2, (y0 + y1) / 2], "components": [
        {"type": "BoxCollider2D", "isTrigger": True, "size": [x1 - x0, y1 - y0]},
        {"type": "RoomVisibleHandler", "bundle": rooms_path, "visibleObjects": [f"{rooms_path}/{room_name}"]}]}


def creator(piece, x, y, nxt, destroy, flash, extra=(), size=(0.6, 2 * GAP)):
    c = {"type": "Object_Trigger_MapCreator", "playerDir": 2, "flashLightType": flash,
         "destroyMapAmount": destroy, "onTriggerEnter": list(extra)}
    if nxt:
        c["createPos"] = piece + "/NextPos"
        c["createMapTemplate"] = nxt
    return {"name": "MapCreator", "position": [x, y], "components": [
        {"type": "BoxCollider2D", "isTrigger": True, "size": list(size)}, c],
        "children": [{"name": "Threshold", "position": [0.3, 0], "components": [
            {"type": "SpriteRenderer", "sprite": "threshold", "sortingLayerName": "Floor", "sortingOrder": 2}]}]}


def back_seal(piece):
    """The west doorway, closed once the child is through: the piece behind goes away."""
    return {"name": "BackSeal", "active": False, "children": [wall("Wall", -0.2, 0, T, 2 * GAP)],
            "components": [{"type": "Object"}]}


def lead(piece):
    """Entering a piece: its first music box guides, whatever was left behind."""
    return call(piece + "/MusicBox__01", "MusicBox", "Lead")


def seal_call(piece):
    return call(piece + "/BackSeal", "Object", "ControlActive", True)


def doorway_markers(doorways):
    """The doorways the way goes through, in walking order: (x, y, the axis the wall runs
    along, width, what stands in it: "open", "door" (a door brings its own frame) or
    "shut" (a frame and a closed leaf drawn on the wall)). Each marker's up axis runs
    along its wall and its x scale is the opening's width (what tools/way_report.cpp
    reads). In the dark each shows a frame and a faint warm spill of light on its floor,
    as from a lamp in the room beyond: the way on can be found by looking."""
    markers, looks = [], []
    for i, (x, y, axis, w, kind) in enumerate(doorways):
        n = f"{i + 1:02d}"
        turn = 90 if axis == "y" else 0
        markers.append({"name": f"Doorway__{n}", "position": [x, y], "rotation": 0 if axis == "y" else -90,
                        "scale": [w, 1]})
        looks.append({"name": f"Spill__{n}", "position": [x, y], "scale": round(w * 1.3, 3), "components": [
            {"type": "LightSprite2D", "sprite": "glow", "color": [1, 0.78, 0.5, 0.5], "affectsReceivers": False}]})
        if kind != "door":
            look = {"name": f"Frame__{n}", "position": [x, y], "scale": [round(w / 1.3, 3), 1], "components": [
                {"type": "SpriteRenderer", "sprite": "door_frame", "sortingLayerName": "Object"}]}
            if turn:
                look["rotation"] = turn
            looks.append(look)
        if kind == "shut":
            leaf = {"name": f"Leaf__{n}", "position": [x, y], "scale": [round(w / 1.3, 3), 1], "components": [
                {"type": "SpriteRenderer", "sprite": "door_leaf", "sortingLayerName": "Object", "sortingOrder": 2}]}
            if turn:
                leaf["rotation"] = turn
            looks.append(leaf)
    return {"name": "Doorways", "children": markers + looks}


def piece(name, width, rooms, zones, walls, extra, active_rooms, boxes=(), kind="Map", doorways=()):
    """`boxes`: the music boxes on the piece's walking line, in the order it meets them:
    (x, y) or (x, y, the zone's radius)."""
    extra = json.loads(json.dumps(extra).replace('"target": "GUIDE"', '"target": "%s/Guide"' % name))
    extra += [music_box(f"MusicBox__{i + 1:02d}", b[0], b[1], name + "/", *b[2:]) for i, b in enumerate(boxes)]
    music_boxes = [f"{name}/MusicBox__{i + 1:02d}" for i in range(len(boxes))]
    extra.append({"name": "Guide", "components": [{"type": "Object_ControlGuidePanel"}]})
    extra.append(doorway_markers(doorways))
    return {"objects": [{
        "name": name,
        "components": [{"type": kind, "createdPos": name + "/Anchor", "activeRooms": active_rooms,
                        "musicBoxs": list(music_boxes)}],
        "children": [
            {"name": "Anchor", "position": [0, 0]},
            {"name": "NextPos", "position": [width, 0]},
            {"name": "Rooms", "components": [{"type": "RoomVisibleBundle"}], "children": rooms},
            {"name": "Zones", "children": zones},
            {"name": "Walls", "children": walls},
        ] + extra}]}


def write(kind, name, data):
    with open(os.path.join(ASSETS, kind, name + ".json"), "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


# ----------------------------------------------------------------------------- the pieces

def map_0_0():
    # The child's bedroom (south) and the upstairs landing (the row's spine). Weak
    # flashlight in the bedroom, Middle once through the door.
    P = "Map_0_0"
    R = P + "/Rooms"
    bed = R + "/Bedroom__01/"
    land = R + "/Landing__02/"
    rooms = [
        room("Bedroom__01", [
            floor(0, 8, -7, -2, "floor_carpet"),
            prop("Bed", "bed_single", 1.1, -3.2, [1.0, 1.9]),
            prop("Nightstand", "nightstand", 2.2, -2.5, [0.45, 0.4]),
            prop("Wardrobe", "wardrobe", 6.9, -6.65, [1.25, 0.55]),
            prop("Teddy", "teddy", 4.2, -6.3),
            prop("Blocks", "toy_blocks", 6.2, -3.4),
            prop("Rug", "rug", 4.0, -4.6, layer="Floor"),
            lamp("NightLight", 2.6, -5.6, alpha=0.28, radius=2.6, color=(0.8, 0.85, 1.0)),
        ]),
        room("Landing__02", [
            floor(0, 16, -1.6, 1.6, "floor_wood"),
            prop("Plant", "plant", 0.6, 1.1, circle=0.28),
            prop("Runner", "rug", 11.5, 0, layer="Floor"),
            candle("Candle", 8.8, 1.2),
            lamp("LandingLamp", 13.0, 0.0, alpha=0.35, radius=3.2, blink=(2.2, 0.15)),
        ] + from_prop_room(["Portrait"], land, (6.0, -5.05))),
    ]
    # The portrait watches the landing.
    portrait = rooms[1]["children"][-1]
    for c in portrait["children"]:
        if c["name"] == "WatchLB":
            c["position"] = [-6, -3]
        if c["name"] == "WatchRT":
            c["position"] = [6, 0]
    zones = [room_zone(P, R, "Bedroom__01", 0, 8, -7, -1.8), room_zone(P, R, "Landing__02", 0, 16, -1.8, 1.6)]
    walls = (hwall("North", -0.4, 16.4, 1.8) + hwall("Middle", -0.4, 8.4, -1.8, [(3.35, 4.65)]) +
             hwall("LandingSouth", 8.4, 16.4, -1.8) + hwall("BedSouth", -0.4, 8.4, -7.2) +
             vwall("West", -0.2, -7.2, 1.8) + vwall("BedEast", 8.2, -7.2, -1.8) +
             vwall("East", 16.2, -1.8, 1.8, [(-GAP, GAP)]))
    extra = [
        door("BedroomDoor", 4.0, -1.8, "ordinary", P + "/"),
        funnel("GainFlash", 1), funnel("FirstDoor", 3), funnel("Corner", 2),
        # The game starts with this piece (the scene's own, never rebuilt by a revive).
        {"name": "StartGame", "components": [
            {"type": "Object_SendFunnelEvent", "funnelType": 0},
            {"type": "Object_Invoke", "invokeTime": 0,
             "onInvoke": [call(P + "/StartGame", "Object_SendFunnelEvent", "SendFunnelEvent")]}]},
        zone_box("FlashlightZone", 3.8, -4.2, 1.2, 1.2, [
            call(P + "/GainFlash", "Object_SendFunnelEvent", "SendFunnelEvent"),
            call(P + "/BedroomLight", "Object_ControlFlashLight", "ControlFlashLight"),
            guide("가이드오르골"), once(P + "/FlashlightZone")]),
        {"name": "BedroomLight", "components": [{"type": "Object_ControlFlashLight", "controlType": 2,
                                                 "fadeTime": 0.5}]},
        zone_box("DoorZone", 4.0, -1.0, 1.4, 0.8, [
            call(P + "/FirstDoor", "Object_SendFunnelEvent", "SendFunnelEvent"),
            call(P + "/LandingLight", "Object_ControlFlashLight", "ControlFlashLight"),
            once(P + "/DoorZone")]),
        {"name": "LandingLight", "components": [{"type": "Object_ControlFlashLight", "controlType": 3,
                                                 "fadeTime": 1}]},
        zone_box("CornerZone", 10.0, 0, 0.8, 3.2, [
            call(P + "/Corner", "Object_SendFunnelEvent", "SendFunnelEvent"), once(P + "/CornerZone")]),
        # At once, while the screen is still black: the guide's own first hint never shows.
        {"name": "Hint", "components": [{"type": "Object_Invoke", "invokeTime": 0, "onInvoke": [
            guide("가이드손전등")]}]},
        creator(P, 15.8, 0, "Map_1", 0, 5),
    ]
    write("templates", P, piece(P, 16, rooms, zones, walls, extra, "1,2", boxes=[(9.0, -1.0), (15.6, -0.4, 0.6)],
                                doorways=[(4.0, -1.8, "x", 1.3, "door"), (16.0, 0, "y", 2 * GAP, "open")]))


def map_1():
    # Mom's corridor with the bathroom off it, and the one-way door down to the stairs.
    P = "Map_1"
    R = P + "/Rooms"
    cor = R + "/Corridor__03/"
    rooms = [
        room("Corridor__03", [
            floor(0, 18, -1.6, 1.6, "floor_wood"),
            prop("Bookshelf", "bookshelf", 3.0, 1.35, [1.45, 0.42]),
            prop("Boxes", "boxes", 15.5, 1.0, [1.0, 0.8]),
        ] + from_prop_room(["BuzzingLight"], cor, (3.0, 4.0)) + from_prop_room(
            ["Frame", "FrameDropSound", "FrameZone"], cor, (8.5, 3.0))),
        room("Bathroom__04", [
            floor(6, 12, 2.0, 6.0, "floor_tile"),
            prop("Bathtub", "bathtub", 10.8, 4.2, [0.85, 1.75]),
            prop("Toilet", "toilet", 6.6, 5.4, [0.45, 0.6]),
            prop("Sink", "sink_basin", 8.6, 5.75, [0.55, 0.4]),
            lamp("BathLamp", 9.0, 4.0, alpha=0.3, radius=2.6),
        ] + from_prop_room(["HandPrints", "HandZone"], R + "/Bathroom__04/", (3.5, -0.8),
                       {"BuzzingLight": cor + "BuzzingLight"})),
        room("Stairs__05", [
            floor(14, 22, -6, -2, "floor_wood"),
            prop("Stairs", "stairs", 15.2, -4.4, [1.1, 1.9]),
            lamp("StairLamp", 18.5, -4.0, alpha=0.35, radius=3.0),
        ]),
        room("Hall__06", [
            floor(18.4, 22, -1.6, 1.6, "floor_mat"),
        ]),
    ]
    # The frame hangs on the corridor's north wall and drops as the child passes.
    for o in rooms[0]["children"]:
        if o["name"] == "FrameZone":
            o["position"] = [6.0, 0.0]
            o["components"][0]["size"] = [1.0, 3.2]
    zones = [room_zone(P, R, "Corridor__03", 0, 18, -1.8, 1.8), room_zone(P, R, "Bathroom__04", 6, 12, 1.8, 6),
             room_zone(P, R, "Stairs__05", 14, 22, -6, -1.8), room_zone(P, R, "Hall__06", 18.4, 22, -1.6, 1.6)]
    walls = (hwall("North", -0.4, 22.4, 1.8, [(8.3, 9.7)]) +
             hwall("South", -0.4, 22.4, -1.8, [(15.4, 16.6), (19.6, 21.0)]) +
             hwall("BathNorth", 5.6, 12.4, 6.2) + vwall("BathWest", 5.8, 1.8, 6.2) +
             vwall("BathEast", 12.2, 1.8, 6.2) + hwall("StairSouth", 13.6, 22.4, -6.2) +
             vwall("StairWest", 13.8, -6.2, -1.8) + vwall("HallWest", 18.2, -1.8, 1.8) +
             vwall("East", 22.2, -6.2, 1.8, [(-GAP, GAP)]) + vwall("West", -0.2, -1.8, 1.8, [(-GAP, GAP)]))
    mom = scaled_figures(relocate(gr.mom_ghost(17.0, 0.0, [[1.5, 0.0], [4.5, -0.6]]), P + "/", ["Mom", "MomRoute"]),
                         GHOST_SCALE)
    caption_on(mom, "BreathSound", "자막엄마숨")
    mom[0]["active"] = False
    extra = [
        back_seal(P),
        door("StairDoor", 16.0, -1.8, "oneway", P + "/"),
        {"name": "BathDoorway", "tag": "DoorTrigger", "position": [9.0, 2.1], "components": [
            {"type": "BoxCollider2D", "isTrigger": True, "size": [1.4, 0.5]}]},
        zone_box("MomWakes", 1.5, 0, 0.6, 3.2, [
            call(P + "/Mom", "GameObject", "SetActive", True), seal_call(P), lead(P),
            guide("가이드엄마"), once(P + "/MomWakes")]),
    ] + mom + [
        creator(P, 21.8, 0, "Map_2", 1, 3),
    ]
    write("templates", P, piece(P, 22, rooms, zones, walls, extra, "3,4,5,6",
                                boxes=[(5.0, -0.6), (11.0, -0.6), (15.8, -0.5), (18.5, -3.6), (21.5, 0.1, 0.6)],
                                doorways=[
        (9.0, 1.8, "x", 1.4, "open"), (16.0, -1.8, "x", 1.2, "door"), (20.3, -1.8, "x", 1.4, "open"),
        (22.0, 0, "y", 2 * GAP, "open")]))


def map_2():
    # The living room and the study. Dad walks his round only while the child moves.
    P = "Map_2"
    R = P + "/Rooms"
    liv = R + "/Living__07/"
    rooms = [
        room("Living__07", [
            floor(0, 14, -3.5, 3.5, "floor_wood"),
            prop("Rug", "rug", 7, 0, layer="Floor"),
            prop("Sofa", "sofa", 5.5, 2.6, [2.0, 0.8]),
            prop("Armchair", "armchair", 10.5, 2.7, [0.75, 0.75]),
            candle("LampFlicker", 12.8, -3.0),
        ] + from_prop_room(["Fireplace", "FireOutSound", "FireZone"], liv, (7.0, -3.25)) +
            from_prop_room(["TV", "TVZone"], liv, (-5.0, 3.1))),
        room("Study__08", [
            floor(14.4, 22, -3.5, 3.5, "floor_carpet"),
            prop("Desk", "desk", 18.0, 2.8, [1.35, 0.65]),
            prop("Shelf", "shelf_metal", 21.0, -2.9, [1.55, 0.4], rotation=90),
            lamp("DeskLamp", 18.0, 2.0, alpha=0.4, radius=3.0),
        ]),
    ]
    # The fire is put out as the child comes in, after a first look at it burning.
    for o in rooms[0]["children"]:
        if o["name"] == "FireZone":
            o["position"] = [4.2, 0.0]
        if o["name"] == "TVZone":
            o["position"] = [5.0, -1.5]
    zones = [room_zone(P, R, "Living__07", 0, 14.2, -3.5, 3.5), room_zone(P, R, "Study__08", 14.2, 22, -3.5, 3.5)]
    walls = (hwall("North", -0.4, 22.4, 3.7) + hwall("South", -0.4, 22.4, -3.7) +
             vwall("West", -0.2, -3.7, 3.7, [(-GAP, GAP)]) + vwall("Middle", 14.2, -3.7, 3.7, [(-1.4, 0.4)]) +
             vwall("East", 22.2, -3.7, 3.7, [(-GAP, GAP)]))
    dad = scaled_figures(relocate(gr.dad_ghost(8.0, 1.4, [[4.0, 1.4], [11.5, 1.2], [8.0, -0.2]]), P + "/",
                                  ["Dad", "DadRoute"]), GHOST_SCALE)
    caption_on(dad, "FootprintSound1", "자막아빠발소리")
    caption_on(dad, "FootprintSound2", "자막아빠발소리")
    dad[0]["active"] = False
    extra = [
        back_seal(P),
        zone_box("DadWakes", 1.2, 0, 0.6, 7.0, [
            call(P + "/Dad", "GameObject", "SetActive", True), seal_call(P), lead(P), guide("가이드아빠"),
            once(P + "/DadWakes")]),
    ] + dad + [
        creator(P, 21.8, 0, "Map_3", 1, 1),
    ]
    write("templates", P, piece(P, 22, rooms, zones, walls, extra, "7,8", boxes=[(5.0, -1.2), (13.6, -0.9), (21.5, -0.1, 0.6)],
                                doorways=[(14.2, -0.5, "y", 1.8, "open"), (22.0, 0, "y", 2 * GAP, "open")]))


def map_3():
    # The nursery. The Baby sings while it is safe to move. The way on is a doorway in
    # the crib corner's partition, and a bed stands against it: the bed slides only west,
    # so the child goes round it along the north wall and pushes it from its east end,
    # under the Baby's watch, while the song plays.
    P = "Map_3"
    R = P + "/Rooms"
    nur = R + "/Nursery__09/"
    bed_at, bed_mark = (13.0, 2.03), 10.3
    rooms = [
        room("Nursery__09", [
            floor(0, 16, -3.5, 3.5, "floor_carpet"),
            prop("Crib", "crib", 15.55, 2.85, [1.3, 0.8], rotation=90),
            prop("Blocks", "toy_blocks", 4.0, 2.5),
            prop("Teddy", "teddy", 6.0, -2.8),
            prop("Toys", "toy_blocks", 13.5, -2.6),
            prop("SideTable", "table_small", 2.4, 2.9, circle=0.36),
            lamp("NightLight", 14.0, 2.9, alpha=0.3, radius=2.4, blink=(1.6, 0.3), color=(0.9, 0.8, 1.0)),
        ] + from_prop_room(["FishBowl", "BowlBreakSound", "BowlWaterSound", "FishDeathSound", "FishDeathTimer",
                            "BowlZone"], nur, (10.0, 8.45)) + from_prop_room(["Bed", "BedMark"], nur, (0, 0))),
    ]
    for o in rooms[0]["children"]:
        # Bowl on the side table by the door; its zone a step inside.
        if o["name"] == "FishBowl":
            o["position"] = [2.4, 2.95]
        if o["name"] == "BowlZone":
            o["position"] = [3.2, 0.0]
        if o["name"] == "Bed":
            o["position"] = list(bed_at)
            # Home at its mark, the doorway is clear: it stops for good.
            o["components"][2]["onTriggerNextStage"] = [
                call(nur + "Bed/PushZone", "GameObject", "SetActive", False),
                call(nur + "Bed", "Object_Bed", "ControlPush", False),
                call(nur + "BedMark", "GameObject", "SetActive", False)]
            for part in o["children"]:
                if part["name"] == "Drag":
                    for c in part["children"]:
                        if c["name"] == "Sound":
                            c["components"].append({"type": "SoundCaption", "captionKey": "자막침대"})
        if o["name"] == "BedMark":
            o["position"] = [bed_mark, bed_at[1]]
    zones = [room_zone(P, R, "Nursery__09", 0, 16, -3.5, 3.5)]
    walls = (hwall("North", -0.4, 16.4, 3.7) + hwall("South", -0.4, 16.4, -3.7) +
             vwall("West", -0.2, -3.7, 3.7, [(-GAP, GAP)]) + vwall("East", 16.2, -3.7, 3.7, [(-GAP, GAP)]) +
             # The crib corner's partition: the doorway in it is the way on.
             vwall("Partition", 11.0, -3.7, 1.5) + hwall("CribCorner", 10.8, 16.4, 1.3, [(12.1, 13.9)]))
    baby = scaled_figures(relocate(gr.baby_ghost(15.6, 1.85), P + "/", ["Baby"]), BABY_SCALE)
    caption_on(baby, "MugunghwaSound", "자막아기노래")
    baby[0]["active"] = False
    extra = [
        back_seal(P),
        zone_box("BabyWakes", 1.2, 0, 0.6, 7.0, [
            call(P + "/Baby", "GameObject", "SetActive", True), seal_call(P), lead(P), guide("가이드아기"),
            once(P + "/BabyWakes")]),
        # Where the partition first stops the child, whichever way it comes.
        zone_box("BedHint", 10.2, 0, 0.6, 7.0, [guide("가이드침대"), once(P + "/BedHint")]),
    ] + baby + [
        creator(P, 15.8, 0, "Map_4", 1, 3),
    ]
    write("templates", P, piece(P, 16, rooms, zones, walls, extra, "9", boxes=[(9.8, -0.1), (15.0, 2.5, 0.5), (15.5, -0.1, 0.6)],
                                doorways=[(13.0, 1.3, "x", 1.8, "open"), (16.0, 0, "y", 2 * GAP, "open")]))


def map_4():
    # The dining room and the kitchen: tiles and a spill of water underfoot, blinking
    # lights, Grandmother wandering round the table.
    P = "Map_4"
    R = P + "/Rooms"
    rooms = [
        room("Dining__10", [
            floor(0, 12, -3.5, 3.5, "floor_wood"),
            prop("Table", "dining_table", 6.0, 1.6, [2.4, 1.2]),
            lamp("Chandelier", 6.0, 1.6, alpha=0.4, radius=3.6, blink=(1.0, 0.12)),
        ]),
        room("Kitchen__11", [
            floor(12.4, 20, -3.5, 3.5, "floor_tile"),
            floor(14.5, 17.0, -1.5, 0.8, "floor_water", name="Spill"),
            prop("Counter", "kitchen_counter", 16.0, 3.0, [2.0, 0.7]),
            prop("Stove", "stove", 18.8, 3.0, [0.8, 0.7]),
            lamp("KitchenLamp", 16.5, 0.5, alpha=0.45, radius=3.2, blink=(0.6, 0.2), color=(0.85, 0.95, 0.9)),
        ] + from_prop_room(["HandPrints", "HandZone"], R + "/Kitchen__11/", (12.0, -3.2),
                         {"BuzzingLight": R + "/Kitchen__11/KitchenLamp"})),
    ]
    # Small hands slap the kitchen wall as the child wades through the spill.
    for o in rooms[1]["children"]:
        if o["name"] == "HandZone":
            o["position"] = [16.5, -0.4]
    zones = [room_zone(P, R, "Dining__10", 0, 12.2, -3.5, 3.5), room_zone(P, R, "Kitchen__11", 12.2, 20, -3.5, 3.5)]
    walls = (hwall("North", -0.4, 20.4, 3.7) + hwall("South", -0.4, 20.4, -3.7) +
             vwall("West", -0.2, -3.7, 3.7, [(-GAP, GAP)]) + vwall("Middle", 12.2, -3.7, 3.7, [(-1.6, 0.6)]) +
             vwall("East", 20.2, -3.7, 3.7, [(-GAP, GAP)]))
    gm = scaled_figures(relocate(gr.grandmother_ghost(6.0, 3.0, [[3.0, 3.0], [9.0, 3.0], [9.5, 0.2], [2.5, 0.2]]),
                                 P + "/", ["Grandmother", "GrandmotherRoute"]), GHOST_SCALE)
    caption_on(gm, "BreathSound", "자막할머니숨")
    gm[0]["active"] = False
    extra = [
        back_seal(P),
        zone_box("GrandmotherWakes", 1.2, 0, 0.6, 7.0, [
            call(P + "/Grandmother", "GameObject", "SetActive", True), seal_call(P), lead(P), guide("가이드할머니"),
            once(P + "/GrandmotherWakes")]),
    ] + gm + [
        creator(P, 19.8, 0, "Map_5", 1, 4),
    ]
    write("templates", P, piece(P, 20, rooms, zones, walls, extra, "10,11", boxes=[(6.0, -0.8), (12.6, 0.0), (19.5, 0.0, 0.6)],
                                doorways=[(12.2, -0.5, "y", 2.2, "open"), (20.0, 0, "y", 2 * GAP, "open")]))


def map_5():
    # The basement corridor. Grandfather runs between a nook on each side and rests;
    # the music box's tune warps down here; shapes in the dark answer the beam; the
    # side doors are locked.
    P = "Map_5"
    R = P + "/Rooms"
    rooms = [
        room("Basement__12", [
            floor(0, 18, -2, 2, "floor_ground"),
            floor(8.3, 9.7, 2, 5.2, "floor_ground", name="NorthNook"),
            floor(8.3, 9.7, -5.2, -2, "floor_ground", name="SouthNook"),
            prop("Pipes", "pipes", 3.0, 1.75),
            prop("Shelf", "shelf_metal", 14.5, 1.75, [1.55, 0.4]),
            prop("Crates", "prop_crate", 15.0, -1.5, [0.8, 0.8]),
            lamp("Bulb", 4.0, 0.0, alpha=0.3, radius=2.4, blink=(1.8, 0.4)),
            lamp("Bulb2", 13.5, 0.0, alpha=0.3, radius=2.4, blink=(2.4, 0.25)),
        ]),
    ]
    zones = [room_zone(P, R, "Basement__12", 0, 18, -5.2, 5.2)]
    walls = (hwall("North", -0.4, 18.4, 2.2, [(5.4, 6.6), (8.3, 9.7)]) +
             hwall("South", -0.4, 18.4, -2.2, [(8.3, 9.7), (11.4, 12.6)]) +
             vwall("NookNW", 8.1, 2.2, 5.4) + vwall("NookNE", 9.9, 2.2, 5.4) + hwall("NookN", 7.9, 10.1, 5.4) +
             vwall("NookSW", 8.1, -5.4, -2.2) + vwall("NookSE", 9.9, -5.4, -2.2) + hwall("NookS", 7.9, 10.1, -5.4) +
             hwall("DoorN", 5.2, 6.8, 2.6) + hwall("DoorS", 11.2, 12.8, -2.6) +
             vwall("West", -0.2, -2.2, 2.2, [(-GAP, GAP)]) + vwall("East", 18.2, -2.2, 2.2, [(-GAP, GAP)]))
    gf = scaled_figures(relocate(gr.grandfather_ghost(9.0, 4.4, [[9.0, -4.4], [9.0, 4.4]]), P + "/",
                                 ["Grandfather", "GrandfatherRoute"]), GHOST_SCALE)
    caption_on(gf, "IdleSound", "자막할아버지숨")
    caption_on(gf, "RunSound", "자막할아버지달리기")
    gf[0]["active"] = False
    scare = {"name": "Shape", "position": [16.8, 1.3], "components": [
        {"type": "SpriteRenderer", "sprite": "ghost_mom_glow_0", "sortingLayerName": "OverLight",
         "color": [1, 1, 1, 0.5]},
        {"type": "Object_RaycastTarget", "checkMask": -1, "onRaycast": [
            call(P + "/ShapeSound", "Object_Sound", "Play"),
            call(P + "/Shape", "GameObject", "SetActive", False)]},
        {"type": "BoxCollider2D", "isTrigger": True, "size": [0.8, 0.8]}],
        "scale": GHOST_SCALE}
    extra = [
        back_seal(P),
        door("LockedNorth", 6.0, 2.2, "locked", P + "/"),
        door("LockedSouth", 12.0, -2.2, "locked", P + "/"),
        {"name": "Noise", "components": [{"type": "Object_ControlMusicBoxNoise"}]},
        zone_box("GrandfatherWakes", 1.2, 0, 0.6, 4.0, [
            call(P + "/Grandfather", "GameObject", "SetActive", True), seal_call(P), lead(P),
            call(P + "/Noise", "Object_ControlMusicBoxNoise", "ActiveNoise"), guide("가이드할아버지"),
            once(P + "/GrandfatherWakes")]),
        zone_box("NoiseEnds", 16.0, 0, 0.6, 4.0, [
            call(P + "/Noise", "Object_ControlMusicBoxNoise", "InactiveNoise"), once(P + "/NoiseEnds")]),
        scare, sfx("ShapeSound", 21),
    ] + gf + [
        creator(P, 17.8, 0, "Map_Final", 1, 4),
    ]
    write("templates", P, piece(P, 18, rooms, zones, walls, extra, "12", boxes=[(5.0, 0.2), (12.5, 0.2), (17.5, 0.2, 0.6)],
                                doorways=[(18.0, 0, "y", 2 * GAP, "open")]))


def map_final():
    # The last room: the family stands waiting; the lights go out, a knock for each, and
    # what is left of them lies where they stood. Then the front door.
    P = "Map_Final"
    R = P + "/Rooms"
    rooms = [
        room("LastRoom__13", [
            floor(0, 14, -3.5, 3.5, "floor_wood"),
            floor(11.5, 14, -1.0, 1.0, "floor_mat", name="DoorMat"),
            prop("Rug", "rug", 6, 0, layer="Floor"),
        ]),
    ]
    zones = [room_zone(P, R, "LastRoom__13", 0, 14, -3.5, 3.5)]
    walls = (hwall("North", -0.4, 14.4, 3.7) + hwall("South", -0.4, 14.4, -3.7) +
             vwall("West", -0.2, -3.7, 3.7, [(-GAP, GAP)]) + vwall("East", 14.2, -3.7, 3.7))
    figures, show = [], {}
    places = {"mom": (4.5, 2.4), "dad": (7.0, 2.6), "baby": (9.0, 2.4), "grandmother": (5.5, -2.4),
              "grandfather": (8.5, -2.4)}
    for stem, (x, y) in places.items():
        name = stem.capitalize()
        scale = BABY_SCALE if stem == "baby" else GHOST_SCALE
        figures.append({"name": name, "position": [x, y], "children": [
            {"name": "Body", "scale": scale, "components": [
                {"type": "SpriteRenderer", "sprite": f"ghost_{stem}_stand_0", "sortingLayerName": "Character"},
                {"type": "SortingOrderByY"}]},
            {"name": "Glow", "scale": scale, "components": [
                {"type": "SpriteRenderer", "sprite": f"ghost_{stem}_glow_0", "sortingLayerName": "OverLight",
                 "color": [1, 1, 1, 0.55]}]}]})
        figures.append({"name": name + "Body", "active": False, "position": [x, y], "components": [
            {"type": "SpriteRenderer", "sprite": f"body_{stem}", "sortingLayerName": "Object"}]})
        show[f"{stem}DeadBody"] = f"{P}/{name}Body"
        show[f"{stem}Ghost"] = f"{P}/{name}"
    room_light = {"name": "RoomLight", "position": [7, 0], "components": [
        {"type": "SpriteRenderer", "sprite": "ceiling_light", "sortingLayerName": "Effect"},
        {"type": "VisibleElement_Light", "useBlink": False, "blinkOnAlpha": 0.6, "blinkOffAlpha": 0.6}],
        "children": [{"name": "Bulb", "components": [
            {"type": "Light2D", "color": [1, 0.85, 0.65, 0.6], "outerRadius": 6, "innerRadius": 0.6,
             "shadowsEnabled": True, "lightType": 0}]}]}
    extra = [
        back_seal(P),
        room_light,
        {"name": "LastEndingShow", "components": [
            dict({"type": "Object_LastEndingShow", "lightObj": P + "/RoomLight"}, **show)]},
        zone_box("ShowZone", 2.5, 0, 0.6, 7.0, [
            seal_call(P), lead(P), call(P + "/LastEndingShow", "Object_LastEndingShow", "ShowDisappearGhost"),
            once(P + "/ShowZone")]),
        {"name": "FrontDoor", "position": [13.9, 0]},
        {"name": "GameEnding", "components": [{"type": "Object_GameEnding", "childTrans": P + "/FrontDoor"}]},
        zone_box("EndingZone", 12.6, 0, 0.8, 2.0, [
            call(P + "/GameEnding", "Object_GameEnding", "GameEnding"), once(P + "/EndingZone")]),
    ] + figures + [
        creator(P, 1.0, 0, None, 1, 4),
    ]
    write("templates", P, piece(P, 14, rooms, zones, walls, extra, "13", kind="Map_Final", boxes=[(11.0, 0.3)],
                                doorways=[(14.2, 0, "y", 1.3, "shut")]))


# ----------------------------------------------------------------------------- the scenes

def play_scene(name, first_piece, start):
    objects = []
    objects.append({"name": "Managers", "template": "Managers"})
    objects.append({"name": "Services", "components": [{"type": "EventLogManager"}, {"type": "AdsManager"},
                                                       {"type": "MusicBoxController"}]})
    cam = gr.camera(CAMERA_SIZE)
    objects.append(cam)
    objects.append({"name": "Ambient", "components": [{"type": "Light2D", "lightType": 2,
                                                       "color": [0.28, 0.3, 0.45, 0.14]}]})
    objects.append({"name": "Nav", "components": [{"type": "NavMeshSurface2D"}]})
    objects.append({"name": "Pieces", "children": [{"name": first_piece, "template": first_piece}]})
    objects.append({"name": "MapController", "components": [
        {"type": "MapController", "navSurface": "Nav", "createParent": "Pieces"}]})
    start_obj, child, item, prints = gr.child(*start)
    for part in child["children"]:
        if part["name"] == "Body":
            part["scale"] = CHILD_SCALE
    # A faint cool light about the child, beam or no beam: the room's shape reads within
    # about five units, the far dark stays dark. Only the picture: the ghosts' rules
    # read the real lights.
    child["children"].append({"name": "NearLight", "scale": NEAR_LIGHT_REACH * 2 / 1.28, "components": [
        {"type": "LightSprite2D", "sprite": "glow", "color": [0.55, 0.6, 0.85, 0.3], "affectsReceivers": False}]})
    item["position"] = [start[0] + 1.4, start[1]]
    if first_piece != "Map_0_0":
        # The last room is entered with the flashlight in hand.
        item["position"] = [start[0] + 0.3, start[1]]
    objects += [start_obj, child, item, prints]
    objects.append({"name": "MusicBoxSound", "components": [
        {"type": "AudioSource", "clip": "MusicBox", "loop": True, "playOnAwake": True, "volume": 0.6,
         "spatialBlend": 1, "minDistance": 2, "maxDistance": 22},
        {"type": "SoundCaption", "captionKey": "자막오르골"},
        {"type": "MusicBoxSound", "noiseClip": "DistortedNoise"}]})
    # The house's own low music in place of the title's.
    objects.append({"name": "Music", "components": [{"type": "StartCalls", "onStart": [
        call("Managers", "SoundManager", "ChangeBGM", 1)]}]})
    objects.append({"name": "Ambience", "components": [
        {"type": "AudioSource", "clip": "HouseAmbience", "loop": True, "playOnAwake": True, "volume": 0.25}]})
    objects.append({"name": "KnockCaption", "components": [
        {"type": "SoundCaption", "sfx": 4, "captionKey": "자막노크"}]})
    ui, = gr.from_player_room("Canvas")
    objects.append(ui)
    objects.append({"name": "InGameUI", "template": "InGameUI"})
    objects.append({"name": "GameOverUI", "template": "GameOverUI"})
    objects.append({"name": "GameEndUI", "template": "GameEndUI"})
    objects.append({"name": "PopUps", "template": "PopUps"})
    write("scenes", name, {"objects": objects})


def main():
    map_0_0()
    map_1()
    map_2()
    map_3()
    map_4()
    map_5()
    map_final()
    play_scene("InGame", "Map_0_0", (2.4, -4.2))
    play_scene("InGame_FinalMap", "Map_Final", (1.6, 0.0))


if __name__ == "__main__":
    main()
