#!/usr/bin/env python3
"""Makes the font the program folder carries for its Chinese and Japanese texts: the
glyphs of a Debian CJK font that the language files use, and no others, so a
desktop without CJK fonts shows those texts rather than boxes. Fails when the font
lacks a character the language files need (outside Latin, which Carlito covers).

    cjk_font.py LANGUAGE_FOLDER SOURCE_FONT OUTPUT_FONT
"""
import glob
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont


def needed_characters(folder):
    characters = set()
    for name in glob.glob(os.path.join(folder, "*.ini")):
        with open(name, encoding="utf-8") as text:
            characters.update(ord(c) for c in text.read() if ord(c) >= 0x80)
    return characters


def main():
    folder, source, output = sys.argv[1:4]
    characters = needed_characters(folder)
    options = subset.Options()
    options.font_number = 0  # the first face of a collection
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.drop_tables.append("FFTM")  # a FontForge time stamp
    font = subset.load_font(source, options)
    cmap = font.getBestCmap()
    # Latin letters with accents come from Carlito; everything from U+2E80 on
    # (CJK, kana, full-width forms) must be in this font.
    missing = sorted(c for c in characters if c >= 0x2E80 and c not in cmap)
    if missing:
        print("the font lacks: " + "".join(map(chr, missing)), file=sys.stderr)
        return 1
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[c for c in characters if c in cmap])
    subsetter.subset(font)
    subset.save_font(font, output, options)
    TTFont(output)  # reads back
    return 0


if __name__ == "__main__":
    sys.exit(main())
