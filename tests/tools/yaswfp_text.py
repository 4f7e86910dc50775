#!/usr/bin/python3
"""Print the static texts of an SWF file as Debian's yaswfp reads them.

One line per DefineText / DefineText2 tag: its id, the bytes yaswfp's reading took against the
tag's length, then one line per text record: its style fields (font, height, colour, offsets,
those the record has) and its glyph indices with their advances (sign-converted from the
advance bits). A reader of the format takes every record as style fields followed by a glyph
count, so a record written in another way shows here as wrong glyphs or a tag read short or
long. Exit status 1 when a text tag cannot be parsed at all.
"""
import struct
import sys

from yaswfp import swfparser


def signed(value, bits):
    if bits > 0 and value >= 1 << (bits - 1):
        return value - (1 << bits)
    return value


class TextReader(swfparser.SWFParser):
    """yaswfp's parser, noting how many bytes each text tag's reading took."""

    def _generic_definetext_parser(self, obj, rgb_struct):
        start = self._src.tell()
        super()._generic_definetext_parser(obj, rgb_struct)
        obj.BytesRead = self._src.tell() - start


def text_lengths(data):
    """The body lengths of the DefineText / DefineText2 tags, in file order."""
    nbits = data[8] >> 3
    pos = 8 + (5 + 4 * nbits + 7) // 8 + 4
    lengths = []
    while pos + 2 <= len(data):
        (code_len,) = struct.unpack_from("<H", data, pos)
        code, length = code_len >> 6, code_len & 0x3F
        pos += 2
        if length == 0x3F:
            (length,) = struct.unpack_from("<I", data, pos)
            pos += 4
        if code in (11, 33):
            lengths.append(length)
        pos += length
        if code == 0:
            break
    return lengths


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    with open(path, "rb") as f:
        parsed = TextReader(f)
    lengths = iter(text_lengths(data))
    ok = True
    for tag in parsed.tags:
        if not tag.name.startswith("DefineText"):
            continue
        length = next(lengths)
        if not hasattr(tag, "TextRecords"):
            print("%s unreadable (%d bytes)" % (tag.name, length))
            ok = False
            continue
        print("%s id=%d read=%d of %d" % (tag.name, tag.CharacterID, tag.BytesRead, length))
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
