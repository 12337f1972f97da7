#!/usr/bin/env python3
"""Writes the streaming test house: assets/scenes/StreamTest.json and its three
piece templates assets/templates/StreamTest_{0,1,2}.json. Run from the repository
root after changing the layout; the JSON files are checked in."""

import json
import os

W, H = 16.0, 8.2  # inside of a piece; walls are 0.4 thick around it
WALL = [0.5, 0.46, 0.42, 1]
DOOR = 0.9  # half the height of a doorway


def wall(name, x, y, sx, sy, active=True):
    o = {"name": name, "position": [x, y], "scale": [sx, sy],
         "components": [
             {"type": "SpriteRenderer", "sprite": "wall", "sortingLayerName": "Object", "color": WALL},
             {"type": "BoxCollider2D", "size": [1, 1]},
             {"type": "ShadowCaster2D", "shape": 2}, {"type": "ControlActiveShadow"},
             {"type": "NavMeshObstacle2D", "shape": 2}]}
    if not active:
        o["active"] = False
        o["components"].append({"type": "Object"})  # switched on by a trigger
    return o


def door_wall(prefix, x, seal=False):
    """A wall across the piece at x with a doorway in the middle."""
    seg = (H / 2 + 0.2 - DOOR)
    out = [wall(prefix + "Upper", x, DOOR + seg / 2, 0.4, seg), wall(prefix + "Lower", x, -DOOR - seg / 2, 0.4, seg)]
    if seal:
        out.append(wall(prefix + "Seal", x, 0, 0.4, 2 * DOOR, active=False))
    return out


def floor_tiles(x0, x1, sprite, scale):
    tiles = []
    y = -H / 2 + 0.5
    while y < H / 2:
        x = x0 + 0.5
        while x < x1:
            tiles.append({"name": "T", "position": [round(x, 3), round(y, 3)], "scale": scale,
                          "components": [{"type": "SpriteRenderer", "sprite": sprite, "sortingLayerName": "Floor"},
                                         {"type": "VisibleElement_Floor"}]})
            x += 1
        y += 1
    return tiles


FOOT_LAYER = {"floor_wood": 0, "floor_ground": 0, "floor_tile": 8, "floor_carpet": 10, "floor_mat": 11}


def room(name, x0, x1, sprite, furniture, lamp):
    scale = 1.0 if sprite in ("floor_wood", "floor_tile") else 0.78125
    floor = {"name": "Floor", "layer": FOOT_LAYER[sprite], "position": [0, 0],
             "components": [{"type": "BoxCollider2D", "isTrigger": True, "size": [x1 - x0, H],
                             "offset": [(x0 + x1) / 2, 0]}],
             "children": floor_tiles(x0, x1, sprite, scale)}
    lx, ly, alpha, blink = lamp
    lamp_obj = {"name": "Lamp", "position": [lx, ly],
                "components": [{"type": "SpriteRenderer", "sprite": "lamp", "sortingLayerName": "Object"},
                               {"type": "VisibleElement_Light", "useBlink": blink, "blinkOnAlpha": alpha,
                                "blinkOffAlpha": 0.05 if blink else alpha, "blinkTime": 1.4, "blinkOffTime": 0.12}],
                "children": [{"name": "Bulb", "components": [
                    {"type": "Light2D", "color": [1, 0.82, 0.55, alpha], "outerRadius": 4.2, "innerRadius": 0.4,
                     "shadowsEnabled": True, "lightType": 0}]}]}
    # The room's zone reaches a little past its doorways, so neighbouring zones overlap
    # there and the room behind stays lit until the child has stepped through.
    zone = {"name": "Zone", "components": [
        {"type": "BoxCollider2D", "isTrigger": True, "size": [x1 - x0 + 0.7, H], "offset": [(x0 + x1) / 2, 0]},
        {"type": "RoomVisibleHandler"}]}
    return {"name": name, "children": [floor] + furniture + [lamp_obj, zone]}


def prop(name, sprite, x, y, size, solid=True, rotation=0, layer="Object"):
    comps = [{"type": "SpriteRenderer", "sprite": sprite, "sortingLayerName": layer},
             {"type": "VisibleElement_Object"}]
    if solid:
        comps += [{"type": "BoxCollider2D", "size": size}, {"type": "ShadowCaster2D", "shape": 2},
                  {"type": "ControlActiveShadow"}, {"type": "NavMeshObstacle2D", "shape": 2}]
    o = {"name": name, "position": [x, y], "components": comps}
    if rotation:
        o["rotation"] = rotation
    return o


def creator(name, x, piece, nxt, destroy, flash, extra_enter=None, size=(0.6, 2 * DOOR)):
    c = {"type": "Object_Trigger_MapCreator", "playerDir": 2, "flashLightType": flash,
         "destroyMapAmount": destroy}
    if nxt:
        c["createPos"] = piece + "/NextPos"
        c["createMapTemplate"] = nxt
    if extra_enter:
        c["onTriggerEnter"] = extra_enter
    return {"name": name, "position": [x, 0],
            "components": [{"type": "BoxCollider2D", "isTrigger": True, "size": list(size)}, c],
            "children": [{"name": "Threshold", "position": [0.35, 0], "scale": [1, 1],
                          "components": [{"type": "SpriteRenderer", "sprite": "threshold",
                                          "sortingLayerName": "Floor", "sortingOrder": 2}]}]}


def music_box(x, y):
    """A wind-up box on the floor of a room; touching it hands the melody to the next one."""
    return {"name": "MusicBox", "position": [x, y], "components": [
        {"type": "MusicBox"}, {"type": "NavMeshAgent2D", "speed": 0},
        {"type": "VisibleElement_Object"}, {"type": "Animator", "controller": "MusicBox"}],
        "children": [
            {"name": "Body", "scale": 1.25, "components": [
                {"type": "SpriteRenderer", "sprite": "musicbox_0", "sortingLayerName": "Object"},
                {"type": "SortingOrderByY"}]},
            {"name": "Zone", "components": [
                {"type": "CircleCollider2D", "radius": 0.6, "isTrigger": True},
                {"type": "Object_Trigger"}]}]}


def wire_rooms(name, rooms):
    """Each room's zone shows the room in the piece's bundle; the box's zone calls the box."""
    boxes = []
    for r in rooms:
        path = name + "/" + r["name"]
        zone = [c for c in r["children"] if c["name"] == "Zone"][0]
        handler = [c for c in zone["components"] if c["type"] == "RoomVisibleHandler"][0]
        handler["bundle"] = name
        handler["visibleObjects"] = [path]
        for c in r["children"]:
            if c["name"] == "MusicBox":
                trigger = [t for t in c["children"][1]["components"] if t["type"] == "Object_Trigger"][0]
                trigger["onTriggerEnter"] = [{"target": path + "/MusicBox", "component": "MusicBox",
                                              "op": "OnEnterPlayer", "dynamic": True}]
                boxes.append(path + "/MusicBox")
    return boxes


def piece(name, kind, rooms, walls, extra, rooms_active):
    boxes = wire_rooms(name, rooms)
    return {"objects": [{
        "name": name,
        "components": [{"type": kind, "createdPos": name + "/Anchor", "activeRooms": rooms_active,
                        "musicBoxs": boxes}, {"type": "RoomVisibleBundle"}],
        "children": [
            {"name": "Anchor", "position": [0, 0]},
            {"name": "NextPos", "position": [W, 0]},
            {"name": "NavFloor", "components": [{"type": "NavMeshFloor2D", "size": [W, H], "offset": [W / 2, 0]}]},
        ] + rooms + [{"name": "Walls", "children": walls}] + extra}]}


def outer_walls():
    return [wall("North", W / 2, H / 2 + 0.2, W + 0.4, 0.4), wall("South", W / 2, -H / 2 - 0.2, W + 0.4, 0.4)]


def seal(piece_name):
    return [{"target": piece_name + "/Walls/BackSeal", "component": "Object", "op": "ControlActive", "arg": True}]


# Piece 0: the child's bedroom and the landing. Lives in the scene.
p0 = piece("StreamTest_0", "Map", [
    room("Bedroom__01", 0, 8, "floor_carpet", [
        prop("Bed", "bed_single", 1.3, 2.6, [1.0, 1.9]),
        prop("Nightstand", "nightstand", 2.3, 3.5, [0.45, 0.4]),
        prop("Teddy", "teddy", 3.0, -3.2, [0.4, 0.45], solid=False),
        prop("Wardrobe", "wardrobe", 5.8, 3.65, [1.25, 0.55])], (4.0, 0.5, 0.55, False)),
    room("Landing__02", 8, 16, "floor_wood", [
        prop("Rug", "rug", 11.5, 0, [2, 1.4], solid=False, layer="Floor"),
        prop("Plant", "plant", 9.0, 3.4, [0.5, 0.5]),
        prop("Stairs", "stairs", 14.8, -2.9, [1.1, 1.9]), music_box(13.0, 0.0)], (12.0, 2.5, 0.5, True)),
], outer_walls() + [wall("West", 0.2, 0, 0.4, H + 0.8)] + door_wall("Middle", 8) + door_wall("East", 16), [
    creator("MapCreator", 15.4, "StreamTest_0", "StreamTest_1", 0, 3),
    {"name": "Ambience", "components": [
        {"type": "AudioSource", "clip": "HouseAmbience", "loop": True, "playOnAwake": False, "volume": 0},
        {"type": "Object_LoopSound", "maxVolume": 0.35}]},
    {"name": "AmbienceTimer", "components": [
        {"type": "Object_Invoke", "invokeTime": 0.5, "onInvoke": [
            {"target": "StreamTest_0/Ambience", "component": "Object_LoopSound", "op": "ControlOnOff", "arg": True}]}]},
], "1,2")

# Piece 1: the upstairs corridor and the bathroom. A creak in the corridor, knocks in
# the bathroom; its trigger destroys piece 0 and seals the doorway behind the child.
p1 = piece("StreamTest_1", "Map", [
    room("Corridor__03", 0, 8, "floor_wood", [
        prop("Bookshelf", "bookshelf", 3.5, 3.75, [1.45, 0.42]),
        prop("Boxes", "boxes", 6.6, -3.4, [1.0, 0.8]),
        {"name": "Creak", "position": [4, 0], "components": [
            {"type": "BoxCollider2D", "isTrigger": True, "size": [0.8, H]},
            {"type": "Object_TriggerPlaySound", "playCount": 1, "playSfx": 24}]}], (4.0, -2.5, 0.45, True)),
    room("Bathroom__04", 8, 16, "floor_tile", [
        prop("Bathtub", "bathtub", 10.0, 2.9, [0.85, 1.75], rotation=90),
        prop("Toilet", "toilet", 14.8, 3.4, [0.45, 0.6]),
        prop("Sink", "sink_basin", 12.6, -3.7, [0.55, 0.4]),
        {"name": "Knocks", "position": [11, 0], "components": [
            {"type": "BoxCollider2D", "isTrigger": True, "size": [0.8, H]},
            {"type": "Object_TriggerPlaySounds", "playCount": 1, "playSfx": 4, "playCountAtOnce": 3,
             "playDelay": 0.6}]}, music_box(13.5, 0.0)], (12.0, 0.0, 0.5, False)),
], outer_walls() + door_wall("Back", 0, seal=True) + door_wall("Middle", 8) + door_wall("East", 16), [
    creator("MapCreator", 15.4, "StreamTest_1", "StreamTest_2", 1, 5, seal("StreamTest_1")),
], "3,4")

# Piece 2: the study and the last room. Its trigger makes nothing, destroys piece 1,
# seals the way back and switches the last room's lamp on with a click.
p2 = piece("StreamTest_2", "Map_Final", [
    room("Study__05", 0, 8, "floor_wood", [
        prop("Desk", "desk", 3.0, 3.4, [1.35, 0.65]),
        prop("Armchair", "armchair", 5.6, -3.0, [0.75, 0.75]),
        prop("Shelf", "shelf_metal", 1.6, -3.75, [1.55, 0.4])], (4.0, 0.0, 0.45, False)),
    room("LastRoom__06", 8, 16, "floor_carpet", [
        prop("BedDouble", "bed_double", 13.8, 2.7, [1.65, 2.05]),
        prop("Blocks", "toy_blocks", 11.0, -3.3, [0.65, 0.55], solid=False), music_box(11.0, 0.0),
        {"name": "FinalLamp", "active": False, "position": [12.0, 0], "components": [
            {"type": "Object"}, {"type": "SpriteRenderer", "sprite": "lamp", "sortingLayerName": "Object"}],
         "children": [{"name": "Bulb", "components": [
             {"type": "Light2D", "color": [1, 0.9, 0.7, 0.8], "outerRadius": 5, "innerRadius": 0.5,
              "shadowsEnabled": True, "lightType": 0}]}]},
        {"name": "Click", "components": [{"type": "Object_Sound", "playCount": 1, "playSfx": 35}]}],
         (10.0, 3.0, 0.3, True)),
], outer_walls() + door_wall("Back", 0, seal=True) + door_wall("Middle", 8) + [wall("East", W - 0.2, 0, 0.4, H + 0.8)], [
    creator("MapCreator", 8.6, "StreamTest_2", None, 1, 4, seal("StreamTest_2") + [
        {"target": "StreamTest_2/LastRoom__06/FinalLamp", "component": "Object", "op": "ControlActive", "arg": True},
        {"target": "StreamTest_2/LastRoom__06/Click", "component": "Object_Sound", "op": "Play"}]),
], "5,6")

root = os.path.join(os.path.dirname(__file__), "..", "assets")
for i, p in enumerate((p0, p1, p2)):
    with open(os.path.join(root, "templates", "StreamTest_%d.json" % i), "w") as f:
        json.dump(p, f, indent=1)
        f.write("\n")

with open(os.path.join(root, "scenes", "PlayerRoom.json")) as f:
    player_room = {o["name"]: o for o in json.load(f)["objects"]}

managers = json.loads(json.dumps(player_room["Managers"]))
managers["components"].append({"type": "EventLogManager"})
sm = [c for c in managers["components"] if c["type"] == "SoundManager"][0]
sm["audioSourceCount"] = 6
sm["sfxResourceTypes"] += [24, 4, 35]
sm["sfxResourceClips"] += ["WoodCrecking", "Knocking", "LampOn"]

child = json.loads(json.dumps(player_room["Child"]))
child["position"] = [2.0, -1.0]
player = [c for c in child["components"] if c["type"] == "Player"][0]
player["firstPos_PC"] = player["firstPos_Mobile"] = "Start"

item = json.loads(json.dumps(player_room["FlashlightItem"]))
item["position"] = [3.4, -1.0]

scene = {"objects": [
    managers,
    player_room["Camera"],
    {"name": "Ambient", "components": [{"type": "Light2D", "color": [0.3, 0.32, 0.45, 0.16], "lightType": 2}]},
    {"name": "Nav", "components": [{"type": "NavMeshSurface2D"}]},
    {"name": "MusicBoxes", "components": [{"type": "MusicBoxController"}]},
    {"name": "MusicBoxSound", "position": [2.0, -1.0], "components": [
        {"type": "AudioSource", "clip": "MusicBox", "loop": True, "spatialBlend": 1, "volume": 0.2,
         "minDistance": 1.5, "maxDistance": 14},
        {"type": "MusicBoxSound", "noiseClip": "DistortedNoise"}]},
    {"name": "Pieces", "children": [{"name": "StreamTest_0", "template": "StreamTest_0"}]},
    {"name": "MapController", "components": [
        {"type": "MapController", "navSurface": "Nav", "createParent": "Pieces"}]},
    {"name": "Start", "position": [2.0, -1.0]},
    child,
    player_room["Footprints"],
    item,
    player_room["Canvas"],
]}
with open(os.path.join(root, "scenes", "StreamTest.json"), "w") as f:
    json.dump(scene, f, indent=1)
    f.write("\n")
