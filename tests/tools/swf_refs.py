#!/usr/bin/env python3
"""Checks that every character id a tag refers to is defined earlier in an uncompressed SWF
file, and that no id is defined twice.

Usage: swf_refs.py FILE        exits 0 when the file passes, else prints one line per problem.
As a module: problems(data) -> list of problem strings; record_references(code, body) -> the
ids a tag refers to from inside its records (used by swf_walk.py, which follows the others).

References followed: PlaceObject/PlaceObject2 characters, RemoveObject, StartSound,
DefineFontInfo's font, bitmap fills of DefineShape/2/3 and DefineMorphShape, fonts of
DefineText/2, DefineButton2 state characters, and all of these inside DefineSprite.
"""
import struct
import sys

DEFINING = {2, 6, 7, 10, 11, 14, 20, 21, 22, 32, 33, 34, 35, 36, 37, 39, 46, 48}
NO_BITMAP = 0xFFFF  # players treat a bitmap fill of id 65535 as "no bitmap"


class Bits:
    def __init__(self, data, pos):
        self.data, self.byte, self.bit = data, pos, 0

    def u(self, n):
        v = 0
        for _ in range(n):
            if self.byte >= len(self.data):
                raise ValueError("bit field past the end of its tag")
            v = (v << 1) | ((self.data[self.byte] >> (7 - self.bit)) & 1)
            self.bit += 1
            if self.bit == 8:
                self.bit, self.byte = 0, self.byte + 1
        return v

    def align(self):
        if self.bit:
            self.bit, self.byte = 0, self.byte + 1
        return self.byte


def skip_rect(d, p):
    b = Bits(d, p)
    n = b.u(5)
    b.u(4 * n)
    return b.align()


def skip_matrix(d, p):
    b = Bits(d, p)
    if b.u(1):
        b.u(2 * b.u(5))
    if b.u(1):
        b.u(2 * b.u(5))
    b.u(2 * b.u(5))
    return b.align()


def skip_cxform_alpha(d, p):
    b = Bits(d, p)
    has_add, has_mult = b.u(1), b.u(1)
    n = b.u(4)
    b.u(n * 4 * (has_add + has_mult))
    return b.align()


def style_count(d, p):
    n = d[p]
    p += 1
    if n == 0xFF:
        n = struct.unpack_from("<H", d, p)[0]
        p += 2
    return n, p


def shape_fill_refs(d, p, color_size):
    refs = []
    n, p = style_count(d, p)
    for _ in range(n):
        kind = d[p]
        p += 1
        if kind == 0x00:
            p += color_size
        elif kind in (0x10, 0x12, 0x13):
            p = skip_matrix(d, p)
            count = d[p] & 0x0F
            p += 1 + count * (1 + color_size)
            if kind == 0x13:
                p += 2
        elif 0x40 <= kind <= 0x43:
            refs.append(struct.unpack_from("<H", d, p)[0])
            p = skip_matrix(d, p + 2)
        else:
            raise ValueError("fill style type %d" % kind)
    return refs


def morph_fill_refs(d, p):
    refs = []
    n, p = style_count(d, p)
    for _ in range(n):
        kind = d[p]
        p += 1
        if kind == 0x00:
            p += 8
        elif kind in (0x10, 0x12):
            p = skip_matrix(d, skip_matrix(d, p))
            count = d[p]
            p += 1 + count * 10
        elif 0x40 <= kind <= 0x43:
            refs.append(struct.unpack_from("<H", d, p)[0])
            p = skip_matrix(d, skip_matrix(d, p + 2))
        else:
            raise ValueError("morph fill style type %d" % kind)
    return refs


def text_refs(d, alpha):
    refs = []
    p = skip_matrix(d, skip_rect(d, 2))
    glyph_bits, advance_bits = d[p], d[p + 1]
    p += 2
    while d[p] != 0:
        flags = d[p]
        if flags & 0x80:
            p += 1
            if flags & 0x08:
                refs.append(struct.unpack_from("<H", d, p)[0])
                p += 2
            if flags & 0x04:
                p += 4 if alpha else 3
            p += 2 * bool(flags & 0x01) + 2 * bool(flags & 0x02) + 2 * bool(flags & 0x08)
        else:
            b = Bits(d, p)
            b.u(1)
            count = b.u(7)
            b.u(count * (glyph_bits + advance_bits))
            p = b.align()
    return refs


def button2_refs(d):
    refs = []
    p = 5
    while d[p] != 0:
        refs.append(struct.unpack_from("<H", d, p + 1)[0])
        p = skip_cxform_alpha(d, skip_matrix(d, p + 5))
    return refs


def record_references(code, body):
    """Ids referred to from inside records: bitmap fills, text fonts, button characters."""
    if code in (2, 22, 32):
        return [r for r in shape_fill_refs(body, skip_rect(body, 2), 4 if code == 32 else 3)
                if r != NO_BITMAP]
    if code == 46:
        p = skip_rect(body, skip_rect(body, 2)) + 4
        return [r for r in morph_fill_refs(body, p) if r != NO_BITMAP]
    if code in (11, 33):
        return text_refs(body, code == 33)
    if code == 34:
        return button2_refs(body)
    return []


def references(code, body):
    if code == 4 or code == 5 or code == 15 or code == 13:
        return [struct.unpack_from("<H", body, 0)[0]]
    if code == 26:
        return [struct.unpack_from("<H", body, 3)[0]] if body[0] & 0x02 else []
    return record_references(code, body)


def tags(data, pos, end):
    """Yields (code, offset, body) up to and including End."""
    while pos + 2 <= end:
        head = struct.unpack_from("<H", data, pos)[0]
        code, length, offset = head >> 6, head & 0x3F, pos
        pos += 2
        if length == 0x3F:
            length = struct.unpack_from("<I", data, pos)[0]
            pos += 4
        body = data[pos:pos + length]
        pos += length
        yield code, offset, body
        if code == 0:
            return


def problems(data):
    found = []
    if data[:3] != b"FWS":
        return ["not an uncompressed SWF file"]
    nbits = data[8] >> 3
    start = 8 + (5 + 4 * nbits + 7) // 8 + 4
    defined = set()

    def walk(pos, end, where):
        for code, offset, body in tags(data, pos, end):
            try:
                for ref in references(code, body):
                    if ref not in defined:
                        found.append("%stag %d at %d refers to character %d, not defined before it"
                                     % (where, code, offset, ref))
            except (ValueError, IndexError, struct.error) as e:
                found.append("%stag %d at %d cannot be read: %s" % (where, code, offset, e))
            if code in DEFINING and len(body) >= 2:
                cid = struct.unpack_from("<H", body, 0)[0]
                if cid in defined:
                    found.append("%stag %d at %d defines character %d again" % (where, code, offset, cid))
                defined.add(cid)
            if code == 39:
                head = 2 if (struct.unpack_from("<H", data, offset)[0] & 0x3F) != 0x3F else 6
                walk(offset + head + 4, offset + head + len(body), "in sprite at %d: " % offset)

    walk(start, len(data), "")
    return found


def main(argv):
    if len(argv) != 2:
        print("usage: swf_refs.py FILE")
        return 2
    with open(argv[1], "rb") as f:
        data = f.read()
    found = problems(data)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
