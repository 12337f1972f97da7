#!/usr/bin/env python3
"""Writes the ghost test rooms assets/scenes/GhostRoom_<Ghost>.json.

Each room is one small piece where a single ghost's rule can be seen, heard and
survived: the child (with the flashlight at its feet), walls that block, cast shadows
and cut the navigation surface, the joystick, a game-over screen, and the ghost with
its zones and sounds. Run from the repository root: tools/ghost_rooms.py
"""
import copy
import json
import os

ROOT = os.path.join(os.path.dirname(__file__), "..")
PLAYER_ROOM = os.path.join(ROOT, "assets", "scenes", "PlayerRoom.json")
OUT = os.path.join(ROOT, "assets", "scenes")

WALL = [0.5, 0.46, 0.42, 1]


def from_player_room(*names):
    with open(PLAYER_ROOM) as f:
        objects = {o["name"]: o for o in json.load(f)["objects"]}
    return [copy.deepcopy(objects[n]) for n in names]


def managers():
    # The game's own managers: the whole sound bank, the data store, the event bus.
    return {"name": "Managers", "template": "Managers"}


def camera(size=5.0):
    c, = from_player_room("Camera")
    for comp in c["components"]:
        if comp["type"] == "Camera":
            comp["orthographicSize"] = size
        if comp["type"] == "MainCamera":
            comp["pcPlatformCameraSize"] = size
    return c


def child(x, y):
    c, item, prints = from_player_room("Child", "FlashlightItem", "Footprints")
    c["position"] = [x, y]
    # Drawn by height against the ghosts.
    for part in c["children"]:
        if part["name"] == "Body":
            part["components"].append({"type": "SortingOrderByY"})
            # The child's art fills a third of its canvas: about 50 px across at 1280x720.
            part["scale"] = 2.6
    for comp in c["components"]:
        if comp["type"] == "Player":
            comp["firstPos_PC"] = comp["firstPos_Mobile"] = "Start"
    # The flashlight lies where the child starts: picked up in the first steps.
    item["position"] = [x, y + 0.3]
    prints["components"][0]["initialSize"] = 12
    return [{"name": "Start", "position": [x, y]}, c, item, prints]


def canvas():
    ui, = from_player_room("Canvas")
    # The play screen's caption lines, for the ghosts' sounds (with captions on).
    with open(os.path.join(ROOT, "assets", "templates", "InGameUI.json")) as f:
        screen = json.load(f)["objects"][0]
    captions = copy.deepcopy(next(c for c in screen["children"] if c["name"] == "Captions"))
    captions["components"][1]["lines"] = ["Canvas/Captions/Line0", "Canvas/Captions/Line1"]
    ui["children"].append(captions)
    return ui


def ambient():
    return {"name": "Ambient", "components": [
        {"type": "Light2D", "lightType": 2, "color": [0.3, 0.32, 0.45, 0.2]}]}


def floor(x0, x1, y0, y1, sprite="floor_wood", name="Floor"):
    tiles = []
    for ix in range(int(x0), int(x1)):
        for iy in range(int(y0), int(y1)):
            tiles.append({"name": f"T{ix}_{iy}", "position": [ix + 0.5, iy + 0.5],
                          "components": [{"type": "SpriteRenderer", "sprite": sprite, "sortingLayerName": "Floor"}]})
    return {"name": name, "components": [
        {"type": "NavMeshFloor2D", "shape": 0, "size": [x1 - x0, y1 - y0],
         "offset": [(x0 + x1) / 2, (y0 + y1) / 2]}], "children": tiles}


def wall(name, x, y, w, h):
    return {"name": name, "position": [x, y], "scale": [w, h], "components": [
        {"type": "SpriteRenderer", "sprite": "wall", "sortingLayerName": "Object", "color": WALL},
        {"type": "BoxCollider2D", "size": [1, 1]},
        {"type": "ShadowCaster2D", "shape": 2},
        {"type": "NavMeshObstacle2D", "shape": 2}]}


def box_walls(x0, x1, y0, y1, gaps=()):
    """Four walls round [x0, x1] x [y0, y1]; gaps: (side, from, to) openings."""
    t = 0.4
    out = []
    sides = {
        "North": (True, y1 + t / 2), "South": (True, y0 - t / 2),
        "West": (False, x0 - t / 2), "East": (False, x1 + t / 2),
    }
    for side, (horizontal, c) in sides.items():
        lo, hi = (x0 - t, x1 + t) if horizontal else (y0, y1)
        cuts = sorted([(a, b) for s, a, b in gaps if s == side])
        pieces, start = [], lo
        for a, b in cuts:
            pieces.append((start, a))
            start = b
        pieces.append((start, hi))
        for i, (a, b) in enumerate(pieces):
            if b - a <= 0.01:
                continue
            mid, length = (a + b) / 2, b - a
            if horizontal:
                out.append(wall(f"{side}{i}", mid, c, length, t))
            else:
                out.append(wall(f"{side}{i}", c, mid, t, length))
    return out


def sound(name, clip, loop=False, play=False, volume=1.0, min_d=1.5, max_d=14, caption=None):
    comps = [{"type": "AudioSource", "clip": clip, "loop": loop, "playOnAwake": play, "volume": volume,
              "spatialBlend": 1, "minDistance": min_d, "maxDistance": max_d}]
    if caption:
        # With captions on, the line and the side it comes from while it plays.
        comps.append({"type": "SoundCaption", "captionKey": caption})
    return {"name": name, "components": comps}


def zone(name, radius, target, kind, enter, exit_op=None, check_player=True):
    trig = {"type": "Object_Trigger", "checkPlayer": check_player,
            "onTriggerEnter": [{"target": target, "component": kind, "op": enter, "dynamic": True}]}
    if exit_op:
        trig["onTriggerExit"] = [{"target": target, "component": kind, "op": exit_op, "dynamic": True}]
    return {"name": name, "components": [{"type": "CircleCollider2D", "radius": radius, "isTrigger": True}, trig]}


def figure(stem, scale=3.4):
    # Adults a little larger than the child; the Baby smaller.
    return [
        {"name": "Body", "scale": scale, "components": [
            {"type": "SpriteRenderer", "sprite": f"ghost_{stem}_stand_0", "sortingLayerName": "Character"},
            {"type": "SortingOrderByY"}]},
        # Over the darkness: outline and eyes, faint.
        {"name": "Glow", "scale": scale, "components": [
            {"type": "SpriteRenderer", "sprite": f"ghost_{stem}_glow_0", "sortingLayerName": "OverLight",
             "color": [1, 1, 1, 0.55]}]},
    ]


def walker(path, speed, accel=10.0):
    return [
        {"type": "Rigidbody2D", "bodyType": 1, "gravityScale": 0, "freezeRotation": True},
        {"type": "NavMeshAgent2D", "speed": speed, "acceleration": accel, "stoppingDistance": 0,
         "updateRotation": False, "radius": 0.3},
    ]


def spots(owner, points):
    # The route stays put while the ghost walks it: a top-level object of its own.
    return ({"name": f"{owner}Route", "children": [{"name": f"S{i}", "position": p} for i, p in enumerate(points)]},
            [f"{owner}Route/S{i}" for i in range(len(points))])


def ghost(kind, stem, name, pos, speed, route, fields, sounds, feet, near=2.5, catch=0.32, extra_children=(),
          extra_components=()):
    spot_obj, spot_paths = spots(name, route)
    comps = walker(name, speed) + [
        {"type": "Animator", "controller": kind},
        {"type": "Object_PlayGhostFootSound", "ghostFootSound1": f"{name}/{feet[0]}",
         "ghostFootSound2": f"{name}/{feet[1]}"},
        {"type": kind, "moveSpots": spot_paths, **fields},
        *extra_components]
    children = figure(stem) + sounds + [
        zone("NearZone", near, name, kind, "EnterNearPlayer", "ExitNearPlayer"),
        zone("CatchZone", catch, name, kind, "EnterGameOver"),
        *extra_children]
    return [{"name": name, "position": pos, "components": comps, "children": children}, spot_obj]


def room(name, ghost_objects, walls, floors, start, extra=(), cam=5.0):
    objects = [managers(), camera(cam), ambient(), {"name": "NavSurface", "components": [{"type": "NavMeshSurface2D"}]}]
    objects += floors
    objects.append({"name": "Walls", "children": walls})
    objects += child(*start)
    objects += ghost_objects
    objects += list(extra)
    objects.append(canvas())
    # The game's own game-over screen: each ghost's panel with its sounds, then the end panel.
    objects.append({"name": "GameOverUI", "template": "GameOverUI"})

    with open(os.path.join(OUT, f"GhostRoom_{name}.json"), "w") as f:
        json.dump({"objects": objects}, f, indent=1)
        f.write("\n")


def lamp(name, x, y, radius=2.2, alpha=0.35):
    return {"name": name, "position": [x, y], "components": [
        {"type": "Light2D", "lightType": 0, "color": [1, 0.85, 0.6, alpha], "intensity": 1,
         "outerRadius": radius, "falloff": 1.5, "shadowsEnabled": True}]}


def mom_ghost(x, y, route, door_sensor=True):
    return ghost("Ghost_Mom", "mom", "Mom", [x, y], 1.3, route,
                 {"onlyFollowPlayer": True, "animSpped": 1},
                 [sound("FootprintSound", "GhostFoot1", volume=0.8),
                  sound("BreathSound", "MomBreath", loop=True, play=True, volume=0.9, caption="자막엄마숨소리")],
                 ("FootprintSound", "FootprintSound"), near=2.2,
                 extra_children=[zone("DoorSensor", 0.3, "Mom", "Ghost_Mom", "EnterDoor", check_player=False)]
                 if door_sensor else [],
                 extra_components=[{"type": "LightEventReceiver2D", "size": [0.5, 0.6]}])


def dad_ghost(x, y, route):
    return ghost("Ghost_Dad", "dad", "Dad", [x, y], 1.6, route, {},
                 [sound("FootprintSound1", "GhostFoot1", caption="자막아빠발소리"),
                  sound("FootprintSound2", "GhostFoot2", caption="자막아빠발소리"),
                  sound("BreathSound", "Breath", loop=True, play=True, volume=0.7, caption="자막아빠숨소리")],
                 ("FootprintSound1", "FootprintSound2"), near=3.2)


def baby_ghost(x, y):
    # The head carries the agent, the animator and the named objects; the near zone
    # stays at home.
    name = "Baby"
    head_children = figure("baby", 2.4) + [
        {"name": "GameOverCollider", "components": [
            {"type": "CircleCollider2D", "radius": 0.3, "isTrigger": True},
            {"type": "Object_Trigger", "checkPlayer": True, "onTriggerEnter": [
                {"target": name, "component": "Ghost_Baby", "op": "EnterGameOver", "dynamic": True}]}]},
        sound("FootprintSound", "GhostFoot2", volume=0.5),
        sound("MugunghwaSound", "BabySong", min_d=3, max_d=20, caption="자막아기노래"),
        sound("BreathSound", "Breath", loop=True, volume=0.7, caption="자막아기숨소리"),
        # While it watches: a cold light floods about the head, so the silence reads by
        # eye even with the beam elsewhere. Only the picture: no rule reads it.
        {"name": "WatchCue", "active": False, "scale": 2.4 * 2 / 1.28, "components": [
            {"type": "LightSprite2D", "sprite": "glow", "color": [0.55, 0.8, 1.0, 0.55], "affectsReceivers": False}]}]
    return [{"name": name, "position": [x, y], "components": [
                {"type": "Ghost_Baby", "freezeTime": 5, "silenceCaptionKey": "자막아기침묵"}],
             "children": [
                 {"name": "GhostHead", "components": walker(name, 2.4) + [
                     {"type": "Animator", "controller": "Ghost_Baby"},
                     {"type": "Object_PlayGhostFootSound", "ghostFootSound1": f"{name}/GhostHead/FootprintSound",
                      "ghostFootSound2": f"{name}/GhostHead/FootprintSound"}],
                  "children": head_children},
                 zone("NearZone", 4.0, name, "Ghost_Baby", "EnterNearPlayer", "ExitNearPlayer")]}]


def grandfather_ghost(x, y, route):
    return ghost("Ghost_Grandfather", "grandfather", "Grandfather", [x, y], 3.2, route, {"idleTime": 7},
                 [sound("FootprintSound1", "GhostFoot1"), sound("FootprintSound2", "GhostFoot2"),
                  sound("IdleSound", "GhostIdle", loop=True, min_d=2, max_d=18, caption="자막할아버지숨소리"),
                  sound("RunSound", "GhostRun", loop=True, play=True, min_d=2, max_d=18, caption="자막할아버지달리기")],
                 ("FootprintSound1", "FootprintSound2"), near=2.0)


def grandmother_ghost(x, y, route):
    return ghost("Ghost_Grandmother", "grandmother", "Grandmother", [x, y], 1.2, route, {},
                 [sound("FootprintSound", "GhostFoot1", volume=0.7),
                  sound("BreathSound", "GrandmotherBreath", loop=True, play=True, volume=0.8, caption="자막할머니숨소리")],
                 ("FootprintSound", "FootprintSound"), near=1.8)


def mom_room():
    # A corridor with a closet off its north wall. Mom hunts the child from the east;
    # the beam held on her stops her, and the closet's doorway makes her give up.
    walls = box_walls(-8, 8, -3, 3, gaps=[("North", -4.2, -2.8)])
    walls += [wall("ClosetWest", -4.4, 5, 0.4, 4.4), wall("ClosetEast", -2.6, 5, 0.4, 4.4),
              wall("ClosetNorth", -3.5, 7, 2.2, 0.4)]
    door = {"name": "ClosetDoor", "tag": "DoorTrigger", "position": [-3.5, 3.2],
            "components": [{"type": "BoxCollider2D", "size": [1.4, 0.4], "isTrigger": True}]}
    room("Mom", mom_ghost(4, 0, [[4, 1.8], [6.5, -1.8], [1.5, -1.8]]), walls,
         [floor(-8, 8, -3, 3), floor(-4.2, -2.8, 3, 6.8, name="ClosetFloor")], (-6.2, 0),
         extra=[door, lamp("ClosetLamp", -3.5, 5.6, 1.6, 0.3)])


def dad_room():
    # A living room crossed by Dad's round. He walks only while the child walks.
    walls = box_walls(-7, 7, -3, 3)
    walls += [wall("Sofa", 3, -2.2, 2.2, 0.8)]
    room("Dad", dad_ghost(1, 0, [[-1.5, 0], [3.5, 0.5], [1, 2]]), walls, [floor(-7, 7, -3, 3)], (-5.5, 0),
         extra=[lamp("Lamp", 5.5, 2.2)])


def baby_room():
    # A nursery: the Baby's head rests by the far wall; the child crosses its near zone
    # to the door behind it, moving only while the song plays.
    walls = box_walls(-7, 6, -3, 3)
    room("Baby", baby_ghost(3, 0), walls, [floor(-7, 6, -3, 3)], (-5.5, 0),
         extra=[lamp("NightLight", 4.8, 2.2, 1.8, 0.3)])


def grandfather_room():
    # A basement corridor that Grandfather crosses at a run; he rests in a nook at each end.
    walls = box_walls(-7, 7, -2, 2, gaps=[("North", -0.7, 0.7), ("South", -0.7, 0.7)])
    walls += [wall("NookNW", -0.9, 3.4, 0.4, 2.8), wall("NookNE", 0.9, 3.4, 0.4, 2.8), wall("NookN", 0, 4.6, 2.2, 0.4),
              wall("NookSW", -0.9, -3.4, 0.4, 2.8), wall("NookSE", 0.9, -3.4, 0.4, 2.8), wall("NookS", 0, -4.6, 2.2, 0.4)]
    room("Grandfather", grandfather_ghost(0, 3.6, [[0, -3.6], [0, 3.6]]), walls,
         [floor(-7, 7, -2, 2, sprite="floor_tile"), floor(-0.7, 0.7, 2, 4.4, sprite="floor_tile", name="NorthNook"),
          floor(-0.7, 0.7, -4.4, -2, sprite="floor_tile", name="SouthNook")], (-5.5, 0),
         extra=[lamp("Bulb", -3, 1.2, 1.8, 0.25)])


def grandmother_room():
    # A dining room round a table. Grandmother wanders; coming near turns her away.
    walls = box_walls(-7, 7, -3.5, 3.5)
    walls += [wall("Table", 0, 0, 2.4, 1.2)]
    room("Grandmother", grandmother_ghost(-2.5, 2, [[-2.5, 2.2], [2.5, 2.2], [2.5, -2.2], [-4.4, -2.0]]), walls,
         [floor(-7, 7, -3.5, 3.5, sprite="floor_tile")], (-5.8, -2.6), extra=[lamp("Chandelier", 0, 0, 2.6, 0.3)])


def family_room():
    # All five in one piece, each on its own round: the game over and revive of the
    # whole family, and the cost of a frame with every ghost at work.
    walls = box_walls(-12, 12, -5, 5)
    objs = (mom_ghost(-4, 3, [[-6, 3.5], [-2, 3.5]], door_sensor=False)
            + dad_ghost(4, 3, [[2, 3.5], [6, 3.5]])
            + baby_ghost(9, -3)
            + grandfather_ghost(-4, -3, [[-7, -3.5], [-1, -3.5]])
            + grandmother_ghost(4, -1, [[2, -1], [6, -1], [4, 1]]))
    room("Family", objs, walls, [floor(-12, 12, -5, 5)], (-10, 0), extra=[lamp("Lamp", 0, 0, 3, 0.3)], cam=6.0)


def main():
    mom_room()
    dad_room()
    baby_room()
    grandfather_room()
    grandmother_room()
    family_room()


if __name__ == "__main__":
    main()
