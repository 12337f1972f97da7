#!/usr/bin/env python3
"""Writes the ghosts' SVG sprites into assets/art/ghosts/.

Each ghost is drawn once, seen from above and facing +x, then rotated into the five
facings the ghosts use (0 down and the four diagonals). Per facing: a standing pose,
four walk frames, and a glow sprite (outline and eyes only) that is drawn over the
darkness so a ghost can be made out outside the beam.

Run from the repository root: tools/ghost_art.py
"""
import math
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "assets", "art", "ghosts")
FACINGS = [0, 1, 3, 5, 7]

OUTLINE = "#3c4a5c"
EYE = "#141a26"
EYE_GLOW = "#a8e8ff"
SKIN = "#d3e0ea"      # blue-white
SKIN_GREEN = "#c2d3c4"  # grey-green


def angle_of(facing):
    # SVG y grows downward: facing 0 (down) is +90 degrees from +x.
    return (90 + 45 * facing) % 360


def svg(size, body):
    h = size // 2
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
            f'viewBox="{-h} {-h} {size} {size}">\n'
            '  <defs><filter id="soft" x="-50%" y="-50%" width="200%" height="200%">'
            '<feGaussianBlur stdDeviation="1.6"/></filter></defs>\n'
            f'{body}</svg>\n')


def walk_feet(frame, spread, stride):
    """Foot centres (x, y) for frame None (standing) or 0..3 of the walk."""
    if frame is None:
        return [(3, -spread), (3, spread)]
    a = [stride, 0, -stride * 0.6, 0][frame]
    return [(3 + a, -spread), (3 - a, spread)]


def sway(frame):
    return 0 if frame is None else [4, 0, -4, 0][frame]


def eyes(x, dy, r):
    return (f'<circle cx="{x}" cy="{-dy}" r="{r * 2.4}" fill="{EYE_GLOW}" opacity="0.35" filter="url(#soft)"/>'
            f'<circle cx="{x}" cy="{dy}" r="{r * 2.4}" fill="{EYE_GLOW}" opacity="0.35" filter="url(#soft)"/>'
            f'<ellipse cx="{x}" cy="{-dy}" rx="{r}" ry="{r * 1.25}" fill="{EYE}"/>'
            f'<ellipse cx="{x}" cy="{dy}" rx="{r}" ry="{r * 1.25}" fill="{EYE}"/>'
            f'<circle cx="{x + r * 0.3}" cy="{-dy}" r="{r * 0.35}" fill="{EYE_GLOW}" opacity="0.8"/>'
            f'<circle cx="{x + r * 0.3}" cy="{dy}" r="{r * 0.35}" fill="{EYE_GLOW}" opacity="0.8"/>')


# Each figure returns (parts, outline_shape, eye_spec); parts are drawn in order.
def mom(frame):
    feet = walk_feet(frame, 6, 5)
    s = sway(frame)
    p = []
    for fx, fy in feet:
        p.append(f'<ellipse cx="{fx + 6}" cy="{fy}" rx="4" ry="2.6" fill="{SKIN}" opacity="0.55"/>')
    # Gown, a soft translucent edge round it.
    p.append(f'<g transform="rotate({s})">')
    p.append(f'<ellipse cx="0" cy="0" rx="13" ry="17" fill="{SKIN}" opacity="0.35" filter="url(#soft)"/>')
    p.append(f'<ellipse cx="0" cy="0" rx="11" ry="15.5" fill="#b6bfd3" stroke="{OUTLINE}" stroke-width="1.4"/>')
    # Arms reaching forward.
    reach = 0 if frame is None else [2, 0, -1, 0][frame]
    p.append(f'<path d="M 2 -13 Q 10 -12 {15 + reach} -9" stroke="{SKIN}" stroke-width="3.4" fill="none" stroke-linecap="round"/>')
    p.append(f'<path d="M 2 13 Q 10 12 {15 - reach} 9" stroke="{SKIN}" stroke-width="3.4" fill="none" stroke-linecap="round"/>')
    p.append('</g>')
    # Head, then long hair over the back of it, spilling down her back.
    p.append(f'<circle cx="2" cy="0" r="9" fill="{SKIN}" stroke="{OUTLINE}" stroke-width="1"/>')
    tail = -24 - (0 if frame is None else [0, 1.5, 0, -1.5][frame])
    p.append(f'<path d="M 7 -8.6 Q -2 -12 -10 -9 Q -18 -8 {tail} -4 Q {tail + 3} 0 {tail} 4 '
             f'Q -18 8 -10 9 Q -2 12 7 8.6 Q 1 5 1.5 0 Q 1 -5 7 -8.6 Z" fill="#15131b" stroke="#07060a" stroke-width="0.8"/>')
    p.append(f'<path d="M -6 -5 Q -14 -4 {tail + 2} -1 M -6 5 Q -14 4 {tail + 2} 1" stroke="#2c2a38" stroke-width="0.8" fill="none"/>')
    outline = ('<ellipse cx="0" cy="0" rx="11" ry="15.5"/><circle cx="2" cy="0" r="9"/>'
               '<path d="M 7 -8.6 Q -2 -12 -10 -9 Q -18 -8 -24 -4 Q -21 0 -24 4 Q -18 8 -10 9 Q -2 12 7 8.6"/>'
               '<path d="M 2 -13 Q 10 -12 15 -9 M 2 13 Q 10 12 15 9"/>')
    return p, outline, (8.2, 3.1, 1.35), 80


def dad(frame):
    feet = walk_feet(frame, 8, 6)
    s = sway(frame)
    p = []
    for fx, fy in feet:
        p.append(f'<ellipse cx="{fx + 4}" cy="{fy}" rx="5" ry="3" fill="#2a3038" opacity="0.8"/>')
    p.append(f'<g transform="rotate({s})">')
    p.append(f'<ellipse cx="-1" cy="0" rx="12" ry="23" fill="{SKIN_GREEN}" opacity="0.3" filter="url(#soft)"/>')
    # Broad shoulders in a dark suit.
    p.append(f'<rect x="-10" y="-21" width="19" height="42" rx="9" fill="#59636f" stroke="{OUTLINE}" stroke-width="1.4"/>')
    p.append(f'<ellipse cx="2" cy="-19" rx="4.5" ry="3" fill="{SKIN_GREEN}" stroke="{OUTLINE}" stroke-width="0.8"/>')
    p.append(f'<ellipse cx="2" cy="19" rx="4.5" ry="3" fill="{SKIN_GREEN}" stroke="{OUTLINE}" stroke-width="0.8"/>')
    # Shirt front and the tie, hanging forward below his chin.
    p.append(f'<path d="M 4 -5 L 11 -3.5 L 11 3.5 L 4 5 Z" fill="#e4e9ec"/>')
    p.append(f'<path d="M 5 -1.6 L 15 -1.1 L 17 0 L 15 1.1 L 5 1.6 Z" fill="#5a1f2c" stroke="#2a0d14" stroke-width="0.6"/>')
    p.append('</g>')
    p.append(f'<circle cx="-1" cy="0" r="8.6" fill="{SKIN_GREEN}" stroke="{OUTLINE}" stroke-width="1"/>')
    p.append(f'<path d="M 3 -8 A 8.6 8.6 0 1 0 3 8 Q -1 4 -1 0 Q -1 -4 3 -8 Z" fill="#2b2d33"/>')
    outline = ('<rect x="-10" y="-21" width="19" height="42" rx="9"/><circle cx="-1" cy="0" r="8.6"/>'
               '<path d="M 5 -1.6 L 15 -1.1 L 17 0 L 15 1.1 L 5 1.6"/>')
    return p, outline, (5, 3.2, 1.3), 80


def baby(frame):
    # A big head on a small bundle; it floats rather than walks.
    bob = 0 if frame is None else [0, 1, 0, -1][frame]
    flap = 0 if frame is None else [2, 0, -2, 0][frame]
    p = []
    p.append(f'<ellipse cx="-6" cy="0" rx="15" ry="15" fill="{SKIN}" opacity="0.3" filter="url(#soft)"/>')
    p.append(f'<path d="M -3 -9 Q -16 -12 -19 {-4 - flap} Q -21 0 -19 {4 + flap} Q -16 12 -3 9 Z" '
             f'fill="#a9bfd8" stroke="{OUTLINE}" stroke-width="1.2"/>')
    p.append(f'<path d="M -8 -8 Q -12 0 -8 8 M -13 -7 Q -16 0 -13 7" stroke="#7d93ad" stroke-width="0.9" fill="none"/>')
    p.append(f'<g transform="translate({bob} 0)">')
    p.append(f'<circle cx="2" cy="0" r="11.5" fill="{SKIN}" stroke="{OUTLINE}" stroke-width="1.2"/>')
    p.append(f'<path d="M -6 -6 Q -3 -2 -6 2" stroke="#b0bccb" stroke-width="0.9" fill="none"/>')
    p.append(f'<ellipse cx="12.5" cy="0" rx="1" ry="2.4" fill="#3b2833" opacity="0.6"/>')
    p.append('</g>')
    outline = (f'<circle cx="{2 + bob}" cy="0" r="11.5"/>'
               '<path d="M -3 -9 Q -16 -12 -19 -4 Q -21 0 -19 4 Q -16 12 -3 9"/>')
    return p, outline, (8.5 + bob, 4, 1.6), 56


def baby_pose(pose, frame):
    """The Baby at home with the child near: singing (eyes shut, mouth round, rocking in
    time over four frames) or watching (still, eyes wide and glowing)."""
    rock = [2, 0, -2, 0][frame] if pose == "sing" else 0
    tilt = [10, 0, -10, 0][frame] if pose == "sing" else 0
    parts, outline, (ex, edy, er), size = baby(None)
    parts = list(parts)
    # The head is the group that baby() closes last: its face goes inside it.
    head = parts.index("</g>", len(parts) - 1)
    parts = [q for q in parts if 'cx="12.5"' not in q]
    head -= 1
    face = []
    if pose == "sing":
        parts[3] = f'<g transform="rotate({tilt} -8 0) translate(0 {rock})">'
        for dy in (-edy, edy):
            face.append(f'<path d="M {ex - er} {dy - er * 0.9} Q {ex + er * 1.3} {dy} {ex - er} {dy + er * 0.9}" '
                        f'stroke="{EYE}" stroke-width="0.9" fill="none" stroke-linecap="round"/>')
        face.append(f'<ellipse cx="12.2" cy="0" rx="1.7" ry="2.6" fill="#3b2833" opacity="0.85"/>')
        eye_spec = None
    else:
        face.append(f'<path d="M 12.8 -1.8 L 12.8 1.8" stroke="#3b2833" stroke-width="0.8" opacity="0.7"/>')
        eye_spec = (ex, edy, er * 1.45)
    parts[head:head] = face
    return parts, outline, eye_spec, size, rock


def grandfather(frame):
    feet = walk_feet(frame, 6, 5)
    s = sway(frame)
    p = []
    for fx, fy in feet:
        p.append(f'<ellipse cx="{fx + 2}" cy="{fy}" rx="4.5" ry="2.7" fill="#3a3a34" opacity="0.8"/>')
    # The cane in his right hand, knob up, tip swinging forward with the step.
    tip = 20 + (0 if frame is None else [3, 1, -1, 1][frame])
    p.append(f'<line x1="9" y1="14" x2="{tip}" y2="16" stroke="#4a3426" stroke-width="2.2" stroke-linecap="round"/>')
    p.append(f'<circle cx="9" cy="14" r="2.6" fill="#6b4a34" stroke="#2a1a10" stroke-width="0.8"/>')
    p.append(f'<g transform="rotate({s})">')
    p.append(f'<ellipse cx="-2" cy="0" rx="13" ry="17" fill="{SKIN_GREEN}" opacity="0.3" filter="url(#soft)"/>')
    # Hunched back in a cardigan.
    p.append(f'<ellipse cx="-3" cy="0" rx="11" ry="15" fill="#7a8474" stroke="{OUTLINE}" stroke-width="1.4"/>')
    p.append(f'<path d="M -12 -6 Q -8 0 -12 6" stroke="#5e6759" stroke-width="1" fill="none"/>')
    p.append(f'<ellipse cx="6" cy="12" rx="3.5" ry="3" fill="{SKIN_GREEN}" stroke="{OUTLINE}" stroke-width="0.7"/>')
    p.append('</g>')
    # Bald crown with a rim of white hair round the back.
    p.append(f'<circle cx="3" cy="0" r="8.6" fill="#dfe9e4" stroke="{OUTLINE}" stroke-width="1"/>')
    p.append(f'<path d="M 5 -8.3 A 8.6 8.6 0 1 0 5 8.3 L 4 6.6 A 6.8 6.8 0 1 1 4 -6.6 Z" fill="#f4f6f6" stroke="#b9c2c4" stroke-width="0.5"/>')
    p.append('<ellipse cx="4" cy="-2.5" rx="2.8" ry="1.6" fill="#ffffff" opacity="0.75"/>')
    outline = ('<ellipse cx="-3" cy="0" rx="11" ry="15"/><circle cx="3" cy="0" r="8.6"/>'
               '<line x1="9" y1="14" x2="20" y2="16"/><circle cx="9" cy="14" r="2.6"/>')
    return p, outline, (9.4, 3, 1.2), 80


def grandmother(frame):
    feet = walk_feet(frame, 5, 4)
    s = sway(frame)
    p = []
    for fx, fy in feet:
        p.append(f'<ellipse cx="{fx + 5}" cy="{fy}" rx="3.8" ry="2.5" fill="#3e3636" opacity="0.8"/>')
    p.append(f'<g transform="rotate({s})">')
    p.append(f'<ellipse cx="-1" cy="0" rx="13" ry="17" fill="{SKIN}" opacity="0.3" filter="url(#soft)"/>')
    p.append(f'<ellipse cx="0" cy="0" rx="10" ry="14" fill="#8e8aa0" stroke="{OUTLINE}" stroke-width="1.2"/>')
    # The shawl over her shoulders, points hanging down her back, a fringe along its edge.
    p.append(f'<path d="M 6 -15 Q -4 -17 -12 -10 L -19 0 L -12 10 Q -4 17 6 15 Q 2 0 6 -15 Z" '
             f'fill="#5f7d70" stroke="#2f4239" stroke-width="1.2"/>')
    for i in range(7):
        t = i / 6
        fy = -10 + 20 * t
        fx = -12 - 7 * (1 - abs(2 * t - 1))
        p.append(f'<line x1="{fx:.1f}" y1="{fy:.1f}" x2="{fx - 2.4:.1f}" y2="{fy * 1.08:.1f}" stroke="#7e9c8e" stroke-width="0.9"/>')
    p.append(f'<path d="M -4 -12 Q -10 0 -4 12" stroke="#7e9c8e" stroke-width="0.9" fill="none"/>')
    p.append('</g>')
    # Grey hair with the bun at the back.
    p.append(f'<circle cx="2" cy="0" r="8" fill="{SKIN}" stroke="{OUTLINE}" stroke-width="1"/>')
    p.append(f'<path d="M 6 -7 A 8 8 0 1 0 6 7 Q 2 3.5 2.5 0 Q 2 -3.5 6 -7 Z" fill="#b9bcc6"/>')
    p.append(f'<circle cx="-6.5" cy="0" r="3.6" fill="#a6a9b4" stroke="#6e717c" stroke-width="0.8"/>')
    p.append('<path d="M -8.5 -1.5 Q -6.5 0 -8.5 1.5" stroke="#6e717c" stroke-width="0.6" fill="none"/>')
    outline = ('<path d="M 6 -15 Q -4 -17 -12 -10 L -19 0 L -12 10 Q -4 17 6 15 Q 2 0 6 -15 Z"/>'
               '<circle cx="2" cy="0" r="8"/><circle cx="-6.5" cy="0" r="3.6"/>')
    return p, outline, (8.6, 2.8, 1.2), 80


GHOSTS = {"mom": mom, "dad": dad, "baby": baby, "grandfather": grandfather, "grandmother": grandmother}


def write(name, text):
    with open(os.path.join(OUT, name + ".svg"), "w") as f:
        f.write(text)


def main():
    os.makedirs(OUT, exist_ok=True)
    for ghost, draw in GHOSTS.items():
        for facing in FACINGS:
            rot = angle_of(facing)
            for frame in [None, 0, 1, 2, 3]:
                parts, _, (ex, edy, er), size = draw(frame)
                body = f'  <g transform="rotate({rot})">\n    ' + "\n    ".join(parts) + "\n    " + eyes(ex, edy, er) + "\n  </g>\n"
                suffix = "stand" if frame is None else f"walk{frame}"
                write(f"ghost_{ghost}_{suffix}_{facing}", svg(size, body))
            # Over the darkness: a faint cold outline and the eyes.
            _, outline, (ex, edy, er), size = draw(None)
            glow = (f'  <g transform="rotate({rot})">\n'
                    f'    <g fill="none" stroke="#9fc4e8" stroke-width="1.6" opacity="0.55" filter="url(#soft)">{outline}</g>\n'
                    f'    <g fill="none" stroke="#c8e4ff" stroke-width="0.7" opacity="0.5">{outline}</g>\n'
                    f'    <circle cx="{ex}" cy="{-edy}" r="{er * 3.2}" fill="{EYE_GLOW}" opacity="0.5" filter="url(#soft)"/>'
                    f'<circle cx="{ex}" cy="{edy}" r="{er * 3.2}" fill="{EYE_GLOW}" opacity="0.5" filter="url(#soft)"/>\n'
                    f'    {eyes(ex, edy, er)}\n  </g>\n')
            write(f"ghost_{ghost}_glow_{facing}", svg(size, glow))
    # The Baby's red light, green light, readable by eye alone: it sings at home facing
    # down, and watches the child from any facing.
    for facing in FACINGS:
        rot = angle_of(facing)
        poses = [("watch", None)] + ([("sing", f) for f in range(4)] if facing == 0 else [])
        for pose, frame in poses:
            parts, outline, eye_spec, size, rock = baby_pose(pose, frame or 0)
            eyes_svg = eyes(*eye_spec) if eye_spec else ""
            body = f'  <g transform="rotate({rot})">\n    ' + "\n    ".join(parts) + "\n    " + eyes_svg + "\n  </g>\n"
            name = "watch" if pose == "watch" else f"sing{frame}"
            write(f"ghost_baby_{name}_{facing}", svg(size, body))
            if pose == "sing" and frame > 0:
                continue
            if pose == "sing":
                # Eyes shut: only a dim, soft outline shows in the dark.
                glow = (f'  <g transform="rotate({rot})">\n'
                        f'    <g fill="none" stroke="#9fc4e8" stroke-width="1.4" opacity="0.3" filter="url(#soft)">{outline}</g>\n'
                        f'    <g fill="none" stroke="#c8e4ff" stroke-width="0.6" opacity="0.25">{outline}</g>\n  </g>\n')
            else:
                ex, edy, er = eye_spec
                # Eyes open and burning, and a cold halo round the head.
                glow = (f'  <g transform="rotate({rot})">\n'
                        f'    <circle cx="2" cy="0" r="17" fill="none" stroke="#c8ecff" stroke-width="2.2" opacity="0.5" filter="url(#soft)"/>\n'
                        f'    <g fill="none" stroke="#bfe2ff" stroke-width="1.8" opacity="0.9" filter="url(#soft)">{outline}</g>\n'
                        f'    <g fill="none" stroke="#e4f4ff" stroke-width="0.8" opacity="0.8">{outline}</g>\n'
                        f'    <circle cx="{ex}" cy="{-edy}" r="{er * 3.6}" fill="{EYE_GLOW}" opacity="0.9" filter="url(#soft)"/>'
                        f'<circle cx="{ex}" cy="{edy}" r="{er * 3.6}" fill="{EYE_GLOW}" opacity="0.9" filter="url(#soft)"/>\n'
                        f'    {eyes(ex, edy, er)}\n  </g>\n')
            write(f"ghost_baby_glow_{name if pose == 'watch' else 'sing'}_{facing}", svg(size, glow))


if __name__ == "__main__":
    main()
