#!/usr/bin/env python3
"""Imports the bundled fonts from their npm packages (run by hand, not by the build).

    cd "$(mktemp -d)"
    npm pack @fontsource/plus-jakarta-sans @fontsource/bricolage-grotesque \
        @fontsource/onest lucide-static@1.62.0
    for f in *.tgz; do mkdir "${f%.tgz}" && tar xzf "$f" -C "${f%.tgz}"; done
    /usr/bin/python3 tools/fonts/import_fonts.py "$PWD" assets

The packages ship one WOFF2 file per subset and weight; Qt loads TrueType, so
each weight's Latin and Latin Extended subsets are merged into one TTF under
the family name the theme asks for. Only the weights the text theme uses are
kept. Needs python3-fonttools and python3-brotli.
"""
import glob
import json
import os
import shutil
import sys
import tempfile

from fontTools.merge import Merger
from fontTools.ttLib import TTFont

STYLE_NAMES = {400: "Regular", 500: "Medium", 600: "SemiBold", 700: "Bold"}

# (package folder prefix, file prefix, family, weights)
FAMILIES = [
    ("fontsource-plus-jakarta-sans-", "plus-jakarta-sans", "PlusJakartaSans", [400, 500, 600, 700]),
    ("fontsource-bricolage-grotesque-", "bricolage-grotesque", "BricolageGrotesque", [600, 700]),
    ("fontsource-onest-", "onest", "Onest", [400, 500, 600]),
]
SUBSETS = ["latin", "latin-ext"]


def set_names(font, family, style):
    """Gives the font one family name for all its weights (weights differ by
    their OS/2 weight class), dropping the typographic family entries."""
    name = font["name"]
    name.names = [n for n in name.names if n.nameID not in (1, 2, 3, 4, 6, 16, 17)]
    full = family if style == "Regular" else f"{family} {style}"
    postscript = f"{family}-{style}"
    for platform in ((3, 1, 0x409), (1, 0, 0)):
        name.setName(family, 1, *platform)
        name.setName(style, 2, *platform)
        name.setName(postscript, 3, *platform)
        name.setName(full, 4, *platform)
        name.setName(postscript, 6, *platform)


def import_family(packages, out_fonts, folder, prefix, family, weights):
    package = glob.glob(os.path.join(packages, folder + "*", "package"))[0]
    with tempfile.TemporaryDirectory() as tmp:
        for weight in weights:
            parts = []
            for subset in SUBSETS:
                source = os.path.join(package, "files", f"{prefix}-{subset}-{weight}-normal.woff2")
                font = TTFont(source)
                font.flavor = None
                path = os.path.join(tmp, f"{subset}-{weight}.ttf")
                font.save(path)
                parts.append(path)
            merged = Merger().merge(parts)
            merged["OS/2"].usWeightClass = weight
            set_names(merged, family, STYLE_NAMES[weight])
            target = os.path.join(out_fonts, f"{family}-{STYLE_NAMES[weight]}.ttf")
            merged.save(target)
            print("wrote", target)
    shutil.copy(os.path.join(package, "LICENSE"), os.path.join(out_fonts, f"{family}-OFL.txt"))


def import_lucide(packages, out_fonts, out_icons):
    package = glob.glob(os.path.join(packages, "lucide-static-*", "package"))[0]
    font = TTFont(os.path.join(package, "font", "lucide.ttf"))
    set_names(font, "Lucide", "Regular")
    font.save(os.path.join(out_fonts, "Lucide.ttf"))
    shutil.copy(os.path.join(package, "LICENSE"), os.path.join(out_fonts, "Lucide-LICENSE.txt"))
    os.makedirs(out_icons, exist_ok=True)
    shutil.copy(os.path.join(package, "LICENSE"), os.path.join(out_icons, "LICENSE"))
    # Code points by icon name, sorted, one per line: what the icon tests check.
    with open(os.path.join(package, "font", "codepoints.json")) as f:
        codepoints = json.load(f)
    with open(os.path.join(out_icons, "codepoints.json"), "w") as f:
        json.dump(dict(sorted(codepoints.items())), f, indent=0)
        f.write("\n")
    # The favourite heart: its inside filled with the stroke colour, so that
    # the outline form (fills made transparent) differs from the filled one.
    with open(os.path.join(package, "icons", "heart.svg")) as f:
        heart = f.read()
    heart = heart.replace('fill="none"', 'fill="currentColor"', 1)
    with open(os.path.join(out_icons, "heart.svg"), "w") as f:
        f.write(heart)


def main():
    packages, assets = sys.argv[1], sys.argv[2]
    out_fonts = os.path.join(assets, "fonts")
    os.makedirs(out_fonts, exist_ok=True)
    for folder, prefix, family, weights in FAMILIES:
        import_family(packages, out_fonts, folder, prefix, family, weights)
    import_lucide(packages, out_fonts, os.path.join(assets, "icons", "lucide"))


if __name__ == "__main__":
    main()
