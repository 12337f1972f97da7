#!/usr/bin/python3
"""Cuts font files down to the characters the game's texts use.

Usage: subset_fonts.py ASSETS_DIR OUT_DIR FONT...

Every string in every JSON file under ASSETS_DIR (the texts of all languages, labels in
scenes and templates) counts, plus printable ASCII. A collection (.ttc) keeps its faces
in their order, so the font table's face numbers still hold. Each output has the input's
file name.
"""
import json
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont


def strings(node, out):
    if isinstance(node, str):
        out.update(node)
    elif isinstance(node, dict):
        for k, v in node.items():
            out.update(k)
            strings(v, out)
    elif isinstance(node, list):
        for v in node:
            strings(v, out)


def used_characters(assets):
    chars = set(chr(c) for c in range(0x20, 0x7F))
    for folder, _, names in os.walk(assets):
        for name in names:
            if not name.endswith(".json"):
                continue
            path = os.path.join(folder, name)
            try:
                with open(path, encoding="utf-8") as f:
                    strings(json.load(f), chars)
            except (ValueError, UnicodeDecodeError) as e:
                sys.exit(f"subset_fonts: {path}: {e}")
    return {ord(c) for c in chars if ord(c) >= 0x20}


def cut(font, codepoints):
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.glyph_names = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=codepoints)
    subsetter.subset(font)


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    assets, out_dir = sys.argv[1], sys.argv[2]
    codepoints = used_characters(assets)
    os.makedirs(out_dir, exist_ok=True)
    for src in sys.argv[3:]:
        dst = os.path.join(out_dir, os.path.basename(src))
        if src.lower().endswith(".ttc"):
            collection = TTCollection(src)
            for font in collection.fonts:
                cut(font, codepoints)
            collection.save(dst)
        else:
            font = TTFont(src)
            cut(font, codepoints)
            font.save(dst)
        print(f"{os.path.basename(src)}: {os.path.getsize(src)} -> {os.path.getsize(dst)} bytes")


if __name__ == "__main__":
    main()
