#!/usr/bin/env python3
"""Writes the ghosts' animator controllers into assets/animators/ (Ghost_Mom.json, ...).

A state per facing (0 and the four diagonals), standing and walking, chosen on every
"changeState" from "dir" and "isMove". Walk clips flip through four frames and call
PlayFootSoundEvnet on each footfall; the walks share one sync group, so a turn keeps
the cycle's phase (and its pace of steps). Run from the repository root.
"""
import json
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "assets", "animators")
FACINGS = [0, 1, 3, 5, 7]
# sprite stem, walk frames per second
GHOSTS = {
    "Ghost_Mom": ("mom", 8),
    "Ghost_Dad": ("dad", 8),
    "Ghost_Baby": ("baby", 8),
    "Ghost_Grandfather": ("grandfather", 12),
    "Ghost_Grandmother": ("grandmother", 8),
}


def controller(stem, fps):
    clips, states, any_state = {}, [], []
    for k in FACINGS:
        glow = {"path": "Glow", "component": "SpriteRenderer", "field": "sprite", "frameRate": 1,
                "frames": [f"ghost_{stem}_glow_{k}"]}
        clips[f"Stand{k}"] = {"loop": True, "tracks": [
            {"path": "Body", "component": "SpriteRenderer", "field": "sprite", "frameRate": 1,
             "frames": [f"ghost_{stem}_stand_{k}"]}, glow]}
        step = 2.0 / fps  # a footfall every second frame
        # The cycle is the four walk frames; the one-frame glow track must not stretch it.
        clips[f"Walk{k}"] = {"loop": True, "length": 4.0 / fps, "tracks": [
            {"path": "Body", "component": "SpriteRenderer", "field": "sprite", "frameRate": fps,
             "frames": [f"ghost_{stem}_walk{f}_{k}" for f in range(4)]}, glow],
            "events": [{"t": 0, "op": "PlayFootSoundEvnet"}, {"t": step, "op": "PlayFootSoundEvnet"}]}
        for moving in (False, True):
            name = f"{'Walk' if moving else 'Stand'}{k}"
            state = {"name": name, "clip": name}
            if moving:
                # A turn carries on the walk where it is instead of starting it over.
                state["syncGroup"] = "walk"
            states.append(state)
            any_state.append({"to": name, "conditions": [
                {"param": "dir", "mode": "equals", "value": k},
                {"param": "isMove", "mode": "true" if moving else "false"},
                {"param": "changeState"}]})
    params = [{"name": "dir", "type": "int", "default": 0}, {"name": "isMove", "type": "bool"},
              {"name": "changeState", "type": "trigger"}]
    if stem == "baby":
        baby_poses(clips, states, any_state, params)
    return {
        "parameters": params,
        "defaultState": "Stand0",
        "clips": clips,
        "states": states,
        "anyState": any_state,
    }


def baby_poses(clips, states, any_state, params):
    """Red light, green light by eye: at home the Baby sings (eyes shut, rocking, a dim
    glow) and, when the song stops, watches the child (eyes wide, a cold halo), turned
    toward it. Its rule sets "isSing" or "isWatch" (and "dir" to face the child); the
    watch holds still because the rule freezes the animator then."""
    params += [{"name": "isSing", "type": "bool"}, {"name": "isWatch", "type": "bool"}]
    # The plain stands and walks are for neither pose.
    for t in any_state:
        t["conditions"] += [{"param": "isSing", "mode": "false"}, {"param": "isWatch", "mode": "false"}]
    glow = lambda name: {"path": "Glow", "component": "SpriteRenderer", "field": "sprite", "frameRate": 1,
                         "frames": [name]}
    clips["Sing"] = {"loop": True, "tracks": [
        {"path": "Body", "component": "SpriteRenderer", "field": "sprite", "frameRate": 4,
         "frames": [f"ghost_baby_sing{f}_0" for f in range(4)]}, glow("ghost_baby_glow_sing_0")], "length": 1.0}
    states.append({"name": "Sing", "clip": "Sing"})
    poses = [{"to": "Sing", "conditions": [{"param": "isSing", "mode": "true"}, {"param": "changeState"}]}]
    for k in FACINGS:
        clips[f"Watch{k}"] = {"loop": True, "tracks": [
            {"path": "Body", "component": "SpriteRenderer", "field": "sprite", "frameRate": 1,
             "frames": [f"ghost_baby_watch_{k}"]}, glow(f"ghost_baby_glow_watch_{k}")]}
        states.append({"name": f"Watch{k}", "clip": f"Watch{k}"})
        poses.append({"to": f"Watch{k}", "conditions": [
            {"param": "isWatch", "mode": "true"}, {"param": "dir", "mode": "equals", "value": k},
            {"param": "changeState"}]})
    any_state[:0] = poses


def main():
    for name, (stem, fps) in GHOSTS.items():
        with open(os.path.join(OUT, name + ".json"), "w") as f:
            json.dump(controller(stem, fps), f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
