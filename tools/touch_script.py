#!/usr/bin/env python3
"""Writes the phone's walk through the house, assets/scripts/HouseTouch.txt, from the
arrow-key walk assets/scripts/HouseWalk.txt, so there is one route to keep up.

Run from the repository root after changing the key walk:

    python3 tools/touch_script.py

The touch walk starts at the logo of a first start on a phone (`--mobile`, an empty data
folder): it agrees to the terms notice and presses Enter on the title by touch, sits
through the intro (a first start cannot skip it), then plays the key walk with one
finger on the touch joystick, and ends when the ending has brought the title back.

How the keys become a finger:
- the first arrow key held: the finger goes down in the middle of the screen and, in the
  same frame, moves a little way the keys' direction (the joystick appears under the
  finger and the child walks that way);
- another set of keys held: the finger moves to the new direction;
- the last key let go: the finger is lifted.
- while it is down, every few frames the finger slides a little along the same line (out
  to twice the reach and back), as a thumb on glass never keeps quite still (the panel
  also repeats a still finger's direction every frame, as a held key posts).
The keys' own direction is kept, with the touch panel's small bias for each key, so the
child walks exactly the key walk's path. A finger's change reaches the child one frame
sooner than a key's (the joystick answers in the input stage, the keys in the panel's
update), so each of them is written one frame later than its key.
"""
import math
import os
import sys

ROOT = os.path.join(os.path.dirname(__file__), "..")
KEYS = os.path.join(ROOT, "assets", "scripts", "HouseWalk.txt")
OUT = os.path.join(ROOT, "assets", "scripts", "HouseTouch.txt")

# Where the finger rests (screen pixels of the 1280 x 720 screen) and how far it moves.
BASE = (640, 360)
REACH = 100
# Frames between the held finger's small slides.
SLIDE_EVERY = 4
# The play screen's opening fade takes pointers for its first second: the walk starts after.
FADE_FRAMES = 70
# The touch panel's direction for each arrow key, with its bias (world axes, y up).
KEY_DIR = {"Up": (0.01, 1), "Down": (0.01, -1), "Right": (1, 0.01), "Left": (-1, 0.01)}

# From the logo to the play scene, by touch.
OPENING = """\
# The logo plays; on the title a first start shows the terms notice.
0 wait until scene Title is active
60 pointer press 455 553       # "Agree all & Continue"
62 pointer release 455 553
150 pointer press 373 387      # "Enter": the intro, which a first start cannot skip
152 pointer release 373 387
152 wait until scene InGame is active
"""


def finger(held):
    """The finger's place for the keys held: the sum of their directions, normalised."""
    x = sum(KEY_DIR[k][0] for k in held)
    y = sum(KEY_DIR[k][1] for k in held)
    n = math.hypot(x, y)
    if n < 1e-6:
        return None
    return BASE[0] + round(x / n * REACH), BASE[1] - round(y / n * REACH)


def farther(place):
    # Twice as far from the joystick's centre: the same direction exactly.
    return 2 * place[0] - BASE[0], 2 * place[1] - BASE[1]


def convert(lines):
    out = []
    held = []
    down = None  # where the finger is, when it is down
    since = 0  # the frame it last moved
    where = None  # where it is now, slid or not

    def slides(until):
        # The held finger's small slides up to (not at) the frame `until`.
        nonlocal since, where
        if down is None:
            return
        f = since + SLIDE_EVERY
        n = 0
        while f < until:
            n += 1
            p = farther(down) if n % 2 else down
            out.append(f"{f} pointer move {p[0]} {p[1]}")
            where = p
            f += SLIDE_EVERY
        since = f - SLIDE_EVERY

    for raw in lines:
        text = raw.split("#", 1)[0].strip()
        if not text:
            continue
        words = text.split()
        frame = int(words[0])
        if words[1] == "wait":
            slides(frame + FADE_FRAMES + 1)
            out.append(f"{frame + FADE_FRAMES + 1} {' '.join(words[1:])}")
            continue
        if words[1] != "key" or words[3] not in KEY_DIR:
            raise SystemExit(f"{KEYS}: cannot turn '{text}' into touch (only arrow keys and waits)")
        key = words[3]
        if words[2] == "down" and key not in held:
            held.append(key)
        elif words[2] == "up" and key in held:
            held.remove(key)
        at = frame + FADE_FRAMES + 1
        slides(at)
        place = finger(held)
        if place is None:
            if down:
                out.append(f"{at} pointer release {where[0]} {where[1]}")
            down = None
        elif down is None:
            out.append(f"{at} pointer press {BASE[0]} {BASE[1]}")
            out.append(f"{at} pointer move {place[0]} {place[1]}")
            down, since, where = place, at, place
        elif place != down:
            out.append(f"{at} pointer move {place[0]} {place[1]}")
            down, since, where = place, at, place
    return out


def main():
    with open(KEYS) as f:
        keys = f.read().splitlines()
    body = convert(keys)
    with open(OUT, "w") as f:
        f.write("# The house played by touch on a phone, from the logo of a first start to the\n"
                "# ending and the title again: the walk of HouseWalk.txt with one finger on the\n"
                "# touch joystick. Written by tools/touch_script.py: edit the key walk and run it.\n"
                "# duskhouse --mobile --data-dir EMPTY_DIR --input-script assets/scripts/HouseTouch.txt\n")
        f.write(OPENING)
        f.write(f"# The walk, after the opening fade ({FADE_FRAMES} frames).\n")
        f.write("\n".join(body) + "\n")
    print(os.path.relpath(OUT, ROOT))


if __name__ == "__main__":
    sys.exit(main())
