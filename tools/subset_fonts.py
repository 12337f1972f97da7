#!/usr/bin/python3
"""Fonts for a build that ships its own (the browser, Windows): the faces of assets/project/fonts.json (Debian's copies,
its systemFile and systemBoldFile) cut down to the characters the game's texts and code use,
written under OUT at the paths the table names (file, boldFile), as an asset root holds
them. A collection keeps its faces in their places, so the face numbers still hold.

    subset_fonts.py ASSETS OUT
"""
import json
import pathlib
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

FONT_ROOT = pathlib.Path("/usr/share/fonts")


def strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for k, v in value.items():
            yield k
            yield from strings(v)
    elif isinstance(value, list):
        for v in value:
            yield from strings(v)


def characters(assets):
    # Every string of every data file: a superset of what is drawn, and cheap.
    chars = set(chr(c) for c in range(0x20, 0x7F))
    chars.update("…—–‘’“”·•×←→↑↓©")
    for path in sorted(assets.rglob("*.json")):
        try:
            doc = json.loads(path.read_text(encoding="utf-8"))
        except (UnicodeDecodeError, json.JSONDecodeError) as e:
            sys.exit(f"subset_fonts: {path}: not readable JSON ({e})")
        for s in strings(doc):
            chars.update(s)
    # And what the code itself writes (the captions' arrows, the pad's glyphs): every
    # character past ASCII in the sources beside the assets.
    code = assets.parent / "src"
    for path in sorted(code.rglob("*")) if code.is_dir() else []:
        if path.suffix in (".cpp", ".h"):
            chars.update(c for c in path.read_text(encoding="utf-8", errors="ignore") if ord(c) > 0x7F)
    return {ord(c) for c in chars if ord(c) >= 0x20}


def cut(font, unicodes):
    options = subset.Options()
    # The game shapes no text (SDL_ttf without HarfBuzz): no layout features are read.
    options.layout_features = []
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.recalc_bounds = True
    sub = subset.Subsetter(options)
    sub.populate(unicodes=unicodes)
    sub.subset(font)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: subset_fonts.py ASSETS OUT")
    assets, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    config = json.loads((assets / "project" / "fonts.json").read_text(encoding="utf-8"))
    files = sorted({(f[k], f.get("system" + k[0].upper() + k[1:]))
                    for f in config["fonts"] for k in ("file", "boldFile") if f.get(k)})
    # The last face of each file the table uses: the faces after it are left out.
    last_face = {}
    for f in config["fonts"]:
        for k in ("file", "boldFile"):
            if f.get(k):
                last_face[f[k]] = max(last_face.get(f[k], 0), int(f.get("face", 0)))
    unicodes = characters(assets)
    for logical, system in files:
        if not system:
            sys.exit(f"subset_fonts: fonts.json: {logical} names no system copy to cut it from")
        src = pathlib.Path(system)
        if FONT_ROOT not in src.parents:
            sys.exit(f"subset_fonts: fonts.json: {system} lies outside {FONT_ROOT}")
        if not src.exists():
            sys.exit(f"subset_fonts: {system}: no such font (install the font package named in scripts/deps.sh)")
        dest = out / logical
        dest.parent.mkdir(parents=True, exist_ok=True)
        if src.suffix.lower() in (".ttc", ".otc"):
            collection = TTCollection(str(src))
            collection.fonts = collection.fonts[: last_face[logical] + 1]
            for font in collection.fonts:
                cut(font, unicodes)
            collection.save(str(dest))
        else:
            font = TTFont(str(src))
            cut(font, unicodes)
            font.save(str(dest))
        print(f"  {dest.relative_to(out)}: {src.stat().st_size // 1024} KB -> {dest.stat().st_size // 1024} KB")


if __name__ == "__main__":
    main()
