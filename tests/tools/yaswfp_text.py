#!/usr/bin/python3
"""Print the static texts of an SWF file as Debian's yaswfp reads them.

One line per DefineText / DefineText2 tag: its id (or that yaswfp could not read it to its
exact length), then one line per text record: its style fields (font, height, colour, offsets,
those the record has) and its glyph indices with their advances (sign-converted from the
advance bits). A reader of the format takes every record as style fields followed by a glyph
count, so a record written in another way shows here as wrong glyphs or a tag read short or
long. Exit status 1 when a text tag cannot be read.
"""
import sys

from yaswfp import swfparser


def signed(value, bits):
    if bits > 0 and value >= 1 << (bits - 1):
        return value - (1 << bits)
    return value


def main(path):
    parsed = swfparser.parsefile(path)
    ok = True
    for tag in parsed.tags:
        if not tag.name.startswith("DefineText"):
            continue
        # yaswfp checks that a tag's reading takes exactly its length, else it keeps the bytes only.
        if not hasattr(tag, "TextRecords"):
            print("%s unreadable (%d bytes)" % (tag.name, len(tag.raw_payload)))
            ok = False
            continue
        print("%s id=%d" % (tag.name, tag.CharacterID))
        for record in tag.TextRecords:
            fields = ["type=%d" % record.TextRecordType]
            if record.StyleFlagsHasFont:
                fields.append("font=%d height=%d" % (record.FontID, record.TextHeight))
            if record.StyleFlagsHasColor:
                fields.append("color=" + ",".join(str(c) for c in record.TextColor))
            if record.StyleFlagsHasXOffset:
                fields.append("x=%d" % record.XOffset)
            if record.StyleFlagsHasYOffset:
                fields.append("y=%d" % record.YOffset)
            glyphs = " ".join("%d:%d" % (g.GlyphIndex, signed(g.GlyphAdvance, tag.AdvanceBits))
                              for g in record.GlyphEntries)
            print("  %s glyphs=%d %s" % (" ".join(fields), record.GlyphCount, glyphs))
    return 0 if ok else 1


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print("usage: yaswfp_text.py FILE.swf", file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
