#!/usr/bin/python3
"""Print what Debian's yaswfp parser reads from an SWF file, one line per tag.

yaswfp reads RECT fields and MATRIX translations as unsigned numbers; they are sign-converted
here from the field width (taken from the file for RECTs, from yaswfp for matrices) so that the
lines show the values as written. Exit status 1 when the file cannot be parsed.
"""
import struct
import sys

from yaswfp import swfparser


def signed(value, bits):
    if bits > 0 and value >= 1 << (bits - 1):
        return value - (1 << bits)
    return value


def rect_text(values, nbits):
    return ",".join(str(signed(v, nbits)) for v in values)


def tag_bodies(data):
    """Offsets of the tag bodies, in file order, from a plain walk of the tag headers."""
    nbits = data[8] >> 3
    pos = 8 + (5 + 4 * nbits + 7) // 8 + 4
    bodies = []
    while pos + 2 <= len(data):
        (code_len,) = struct.unpack_from("<H", data, pos)
        code, length = code_len >> 6, code_len & 0x3F
        pos += 2
        if length == 0x3F:
            (length,) = struct.unpack_from("<I", data, pos)
            pos += 4
        bodies.append((code, pos))
        pos += length
        if code == 0:
            break
    return bodies


def color_text(color):
    return ",".join(str(c) for c in color)


def describe(tag, code, body_offset, data):
    name = tag.name
    if name == "SetBackgroundColor":
        return "%s %s" % (name, color_text(tag.BackgroundColor))
    if name.startswith("DefineShape"):
        bounds_bits = data[body_offset + 2] >> 3
        shape = tag.Shapes
        fills = shape.FillStyles.FillStyles
        fill0 = "none"
        if fills:
            fill0 = color_text(fills[0].Color) if hasattr(fills[0], "Color") else "type%d" % fills[0].FillStyleType
        records = shape.ShapeRecords
        # A shape may set its styles in a record of its own before the first move (text shapes do).
        start = next((r for r in records if hasattr(r, "MoveDeltaX")), None)
        move = "%d,%d" % (signed(start.MoveDeltaX, start.MoveBits),
                          signed(start.MoveDeltaY, start.MoveBits)) if start else "none"
        # yaswfp leaves the end-of-shape record out of its list.
        return "%s id=%d bounds=%s fills=%d fill0=%s lines=%d records=%d move=%s" % (
            name, tag.ShapeId, rect_text(tag.ShapeBounds, bounds_bits), len(fills), fill0,
            shape.LineStyles.LineStyleCount, len(records), move)
    if name == "PlaceObject2":
        text = "%s depth=%d" % (name, tag.Depth)
        # A move of what the depth holds names no character.
        text += " id=%d" % tag.CharacterId if tag.PlaceFlagHasCharacter else " move"
        if tag.PlaceFlagHasMatrix:
            m = tag.Matrix
            bits = m.NTranslateBits
            text += " translate=%d,%d" % (signed(m.TranslateX, bits), signed(m.TranslateY, bits))
        return text
    if name == "DefineSprite":
        nested = ",".join(t.name for t in tag.ControlTags)
        return "%s id=%d frames=%d tags=%s" % (name, tag.CharacterID, tag.FrameCount, nested)
    if name == "DefineButton2":
        records = ",".join("%d@%d" % (r.CharacterId, r.PlaceDepth) for r in tag.Characters)
        actions = ",".join("%d:%s" % (a.CondActionSize, "+".join(x.name for x in a.Actions)) for a in tag.Actions)
        return "%s id=%d offset=%d records=%s actions=%s" % (name, tag.ButtonId, tag.ActionOffset, records, actions)
    if code == 25:
        return "Tag25 payload=%d" % len(tag.raw_payload)
    if hasattr(tag, "raw_payload"):
        # Tags that yaswfp keeps as bytes; the walker checks their lengths.
        return "%s raw=%d" % (name, len(tag.raw_payload))
    return name


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    parsed = swfparser.parsefile(path)
    h = parsed.header
    frame_bits = data[8] >> 3
    print("header %s %d length=%d frame=%s rate=%.1f frames=%d" % (
        h.Signature, h.Version, h.FileLength, rect_text(h.FrameSize, frame_bits), h.FrameRate / 256.0,
        h.FrameCount))
    bodies = tag_bodies(data)
    for tag, (code, offset) in zip(parsed.tags, bodies):
        print(describe(tag, code, offset, data))
    # yaswfp stops at End without listing it; the walk above shows whether it was there.
    if bodies and bodies[-1][0] == 0:
        print("End")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
