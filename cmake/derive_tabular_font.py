#!/usr/bin/env python3
"""Derives the tabular companion of a font: derive_tabular_font.py IN OUT FAMILY

Every character that the font's "tnum" feature substitutes (its figures) is
mapped straight to its tabular form, and the font is renamed to FAMILY, so
that text set in FAMILY has figures of one width without OpenType features.
"""
import sys

from fontTools.ttLib import TTFont


def tabular_substitutions(font):
    gsub = font["GSUB"].table if "GSUB" in font else None
    if gsub is None or gsub.FeatureList is None:
        return {}
    mapping = {}
    for record in gsub.FeatureList.FeatureRecord:
        if record.FeatureTag != "tnum":
            continue
        for index in record.Feature.LookupListIndex:
            lookup = gsub.LookupList.Lookup[index]
            subtables = lookup.SubTable
            if lookup.LookupType == 7:  # extension lookups wrap the real ones
                subtables = [s.ExtSubTable for s in subtables]
            for subtable in subtables:
                mapping.update(getattr(subtable, "mapping", {}) or {})
    return mapping


def main():
    source, target, family = sys.argv[1], sys.argv[2], sys.argv[3]
    font = TTFont(source)
    mapping = tabular_substitutions(font)
    if not mapping:
        sys.exit(f"{source}: no tabular figures to derive from")
    for table in font["cmap"].tables:
        if not table.isUnicode():
            continue
        for code, glyph in list(table.cmap.items()):
            if glyph in mapping:
                table.cmap[code] = mapping[glyph]
    name = font["name"]
    old_family = name.getDebugName(1)
    for record in name.names:
        if record.nameID in (1, 3, 4, 6):
            text = record.toUnicode().replace(old_family, family)
            if record.nameID in (3, 6):
                text = text.replace(" ", "")
            record.string = text
    font.save(target)


if __name__ == "__main__":
    main()
