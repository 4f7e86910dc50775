#!/usr/bin/python3
"""Read every DefineShape/DefineShape3 of an SWF file with Debian's yaswfp and print, per shape,

    <id> bounds=<xmin>,<ymin>,<xmax>,<ymax> edges=<n> widest=<bits> open=<count>

where the bounds are sign-converted from the RECT width, widest is the widest edge field (NumBits
+ 2) and open counts the sub-paths whose edges do not lead back to their move. Exit status 1
when the file cannot be parsed.
"""
import sys

from yaswfp import swfparser


def signed(value, bits):
    if bits > 0 and value >= 1 << (bits - 1):
        return value - (1 << bits)
    return value


def shape_bodies(data):
    """Offsets of the DefineShape bodies in file order, from a plain walk of the tag headers."""
    nbits = data[8] >> 3
    pos = 8 + (5 + 4 * nbits + 7) // 8 + 4
    out = []
    while pos + 2 <= len(data):
        code_len = data[pos] | data[pos + 1] << 8
        code, length = code_len >> 6, code_len & 0x3F
        pos += 2
        if length == 0x3F:
            length = int.from_bytes(data[pos:pos + 4], "little")
            pos += 4
        if code in (2, 22, 32):
            out.append(pos)
        pos += length
        if code == 0:
            break
    return out


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    parsed = swfparser.parsefile(path)
    shapes = [t for t in parsed.tags if t.name.startswith("DefineShape")]
    for tag, body in zip(shapes, shape_bodies(data)):
        bits = data[body + 2] >> 3
        # yaswfp keeps the RECT order: xmin, xmax, ymin, ymax.
        b = [signed(v, bits) for v in tag.ShapeBounds]
        bounds = "%d,%d,%d,%d" % (b[0], b[2], b[1], b[3])
        edges = widest = open_paths = 0
        x = y = start_x = start_y = 0
        started = False
        for r in tag.Shapes.ShapeRecords:
            kind = type(r).__name__
            if kind == "StyleChangeRecord" or not hasattr(r, "NumBits"):
                if getattr(r, "StateMoveTo", 0):
                    if started and (x, y) != (start_x, start_y):
                        open_paths += 1
                    mb = r.MoveBits
                    x, y = signed(r.MoveDeltaX, mb), signed(r.MoveDeltaY, mb)
                    start_x, start_y, started = x, y, True
                continue
            n = r.NumBits + 2
            widest = max(widest, n)
            edges += 1
            if getattr(r, "StraightFlag", 0):
                if getattr(r, "GeneralLineFlag", 0):
                    x += signed(r.DeltaX, n)
                    y += signed(r.DeltaY, n)
                elif getattr(r, "VertLineFlag", 0):
                    y += signed(r.DeltaY, n)
                else:
                    x += signed(r.DeltaX, n)
            else:
                x += signed(r.ControlDeltaX, n) + signed(r.AnchorDeltaX, n)
                y += signed(r.ControlDeltaY, n) + signed(r.AnchorDeltaY, n)
        if started and (x, y) != (start_x, start_y):
            open_paths += 1
        print("%d bounds=%s edges=%d widest=%d open=%d" % (tag.ShapeId, bounds, edges, widest, open_paths))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
