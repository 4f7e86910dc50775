#!/usr/bin/python3
"""Strict structural walker for the uncompressed SWF files this project writes.

    swf_walk.py FILE [--json]

Exits 0 when the file passes; otherwise prints one line per problem and exits 1. With --json the
tag list (code, length, offset of the tag header, header size; nested tags of sprites under
"tags") is printed as JSON on standard output and the problems go to standard error.

Checked: signature "FWS", version, file length equal to the file size, the frame rectangle, every
tag header (short and long form) and its length against the bytes left, End exactly at the end of
the file with nothing after it, the top-level ShowFrame count against the header's frame count,
character ids defined once and before they are used, and the exact layout of the bodies whose
structure is known (background colour, RemoveObject, PlaceObject2, DoAction, FrameLabel, shapes,
JPEG3 alpha offset, sprites with their own frames and End).
"""

import json
import struct
import sys

import swf_refs  # references from inside records (fills, text fonts, button characters)

# Tags whose body starts with the id of the character they define.
DEFINING = {2, 6, 7, 10, 11, 14, 20, 21, 22, 32, 33, 34, 35, 36, 37, 39, 46, 48, 60, 83, 84, 87, 90, 91}
# Tags allowed inside a sprite.
SPRITE_TAGS = {0, 1, 4, 5, 12, 15, 18, 19, 26, 28, 43, 45, 70}
SHAPE_VERSIONS = {2: 1, 22: 2, 32: 3, 83: 4}


class Problem(Exception):
    pass


class Bits:
    """Most-significant-bit-first reader over a byte string, with bounds checks."""

    def __init__(self, data, pos=0, end=None):
        self.data = data
        self.pos = pos
        self.end = len(data) if end is None else end
        self.bit = 0  # bits already used of data[pos]

    def align(self):
        if self.bit:
            self.bit = 0
            self.pos += 1

    def ub(self, n):
        v = 0
        for _ in range(n):
            if self.pos >= self.end:
                raise Problem("bit field runs past the end of its record")
            v = (v << 1) | ((self.data[self.pos] >> (7 - self.bit)) & 1)
            self.bit += 1
            if self.bit == 8:
                self.bit = 0
                self.pos += 1
        return v

    def sb(self, n):
        v = self.ub(n)
        if n and v & (1 << (n - 1)):
            v -= 1 << n
        return v

    def u8(self):
        self.align()
        if self.pos + 1 > self.end:
            raise Problem("byte field runs past the end of its record")
        v = self.data[self.pos]
        self.pos += 1
        return v

    def u16(self):
        return self.u8() | (self.u8() << 8)

    def u32(self):
        return self.u16() | (self.u16() << 16)

    def skip(self, n):
        self.align()
        if self.pos + n > self.end:
            raise Problem("field runs past the end of its record")
        self.pos += n

    def string(self):
        self.align()
        while True:
            if self.pos >= self.end:
                raise Problem("string without its terminating 0")
            c = self.data[self.pos]
            self.pos += 1
            if c == 0:
                return

    def left(self):
        return self.end - self.pos - (1 if self.bit else 0)


def read_rect(b):
    b.align()
    n = b.ub(5)
    xmin, xmax, ymin, ymax = (b.sb(n) for _ in range(4))
    b.align()
    return n, xmin, xmax, ymin, ymax


def read_matrix(b):
    b.align()
    if b.ub(1):
        n = b.ub(5)
        b.sb(n)
        b.sb(n)
    if b.ub(1):
        n = b.ub(5)
        b.sb(n)
        b.sb(n)
    n = b.ub(5)
    b.sb(n)
    b.sb(n)
    b.align()


def read_cxform(b, with_alpha):
    b.align()
    has_add, has_mult, n = b.ub(1), b.ub(1), b.ub(4)
    terms = 4 if with_alpha else 3
    for present in (has_mult, has_add):
        if present:
            for _ in range(terms):
                b.sb(n)
    b.align()


def read_color(b, alpha):
    b.skip(4 if alpha else 3)


def read_styles(b, version):
    alpha = version >= 3
    count = b.u8()
    if count == 0xFF and version >= 2:
        count = b.u16()
    for _ in range(count):
        kind = b.u8()
        if kind == 0x00:
            read_color(b, alpha)
        elif kind in (0x10, 0x12, 0x13):
            read_matrix(b)
            b.align()
            grads = b.u8() & 0x0F
            for _ in range(grads):
                b.u8()
                read_color(b, alpha)
            if kind == 0x13:
                b.u16()
        elif kind in (0x40, 0x41, 0x42, 0x43):
            b.u16()
            read_matrix(b)
        else:
            raise Problem("unknown fill style type 0x%02X" % kind)
    fills = count
    count = b.u8()
    if count == 0xFF and version >= 2:
        count = b.u16()
    for _ in range(count):
        if version == 4:
            raise Problem("DefineShape4 line styles are not checked")
        b.u16()
        read_color(b, alpha)
    return fills, count


def read_shape_records(b, version, fill_bits, line_bits):
    while True:
        if b.ub(1) == 0:
            flags = b.ub(5)
            if flags == 0:
                b.align()
                return
            if flags & 1:
                n = b.ub(5)
                b.sb(n)
                b.sb(n)
            if flags & 2:
                b.ub(fill_bits)
            if flags & 4:
                b.ub(fill_bits)
            if flags & 8:
                b.ub(line_bits)
            if flags & 16:
                b.align()
                read_styles(b, version)
                fill_bits, line_bits = b.ub(4), b.ub(4)
        elif b.ub(1):
            n = b.ub(4) + 2
            if b.ub(1):
                b.sb(n)
                b.sb(n)
            else:
                b.ub(1)
                b.sb(n)
        else:
            n = b.ub(4) + 2
            for _ in range(4):
                b.sb(n)


def check_shape(body, version):
    b = Bits(body)
    b.u16()
    read_rect(b)
    if version == 4:
        read_rect(b)
        b.u8()
    read_styles(b, version)
    b.align()
    fill_bits, line_bits = b.ub(4), b.ub(4)
    read_shape_records(b, version, fill_bits, line_bits)
    return b


def check_place_object2(body, version):
    b = Bits(body)
    flags = b.u8()
    b.u16()
    used = None
    if flags & 2:
        used = b.u16()
    if flags & 4:
        read_matrix(b)
    if flags & 8:
        read_cxform(b, True)
    if flags & 16:
        b.u16()
    if flags & 32:
        b.string()
    if flags & 64:
        b.u16()
    if flags & 128:
        return b, used, True  # clip actions: not walked
    return b, used, False


def check_actions(body):
    b = Bits(body)
    while True:
        code = b.u8()
        if code == 0:
            return b
        if code >= 0x80:
            n = b.u16()
            b.skip(n)


def check_body(code, body, version, defined, where, problems):
    """Checks the layout of a body whose structure is known; returns the id it uses, if any."""
    used = None
    exact = True
    try:
        if code in (0, 1) and body:
            raise Problem("must have an empty body")
        if code == 9 and len(body) != 3:
            raise Problem("SetBackgroundColor body must be 3 bytes")
        if code == 5:
            if len(body) != 4:
                raise Problem("RemoveObject body must be 4 bytes")
            used = body[0] | (body[1] << 8)
        if code == 28 and len(body) != 2:
            raise Problem("RemoveObject2 body must be 2 bytes")
        if code == 4:
            b = Bits(body)
            used = b.u16()
            b.u16()
            read_matrix(b)
            if b.left() > 0:
                read_cxform(b, False)
            rest = b.left()
        elif code == 26:
            b, used, open_end = check_place_object2(body, version)
            exact = not open_end
            rest = b.left()
        elif code == 12:
            rest = check_actions(body).left()
        elif code == 43:
            b = Bits(body)
            b.string()
            rest = b.left()
            if rest == 1 and body[-1] == 1:
                rest = 0  # named anchor flag
        elif code in SHAPE_VERSIONS:
            rest = check_shape(body, SHAPE_VERSIONS[code]).left()
        elif code == 35:
            b = Bits(body)
            b.u16()
            offset = b.u32()
            if offset > b.left():
                raise Problem("alpha offset %d beyond the body" % offset)
            rest = 0
        else:
            rest = 0
        if exact and rest != 0:
            problems.append("%s: %d byte(s) left over after the body's records" % (where, rest))
    except Problem as e:
        problems.append("%s: %s" % (where, e))
    return used


def walk_tags(data, pos, end, version, defined, problems, in_sprite):
    """Walks tags from pos until End; returns (tags, showframes, position after End or None)."""
    tags = []
    frames = 0
    while True:
        if pos >= end:
            problems.append("missing End tag%s" % (" in DefineSprite" if in_sprite else ""))
            return tags, frames, None
        if pos + 2 > end:
            problems.append("offset %d: truncated tag header" % pos)
            return tags, frames, None
        word = data[pos] | (data[pos + 1] << 8)
        code, length = word >> 6, word & 0x3F
        header = 2
        if length == 0x3F:
            if pos + 6 > end:
                problems.append("offset %d: truncated long tag header" % pos)
                return tags, frames, None
            length = int.from_bytes(data[pos + 2:pos + 6], "little")
            header = 6
        elif code == 20:
            problems.append("offset %d: DefineBitsLossless must use the long tag header" % pos)
        body_start = pos + header
        where = "offset %d, tag %d" % (pos, code)
        if body_start + length > end:
            problems.append("%s: length %d runs past the end (%d bytes left)" % (where, length, end - body_start))
            return tags, frames, None
        body = data[body_start:body_start + length]
        entry = {"code": code, "length": length, "offset": pos, "header": header}
        tags.append(entry)
        if in_sprite and code not in SPRITE_TAGS:
            problems.append("%s: tag not allowed inside DefineSprite" % where)
        if code == 1:
            frames += 1
        used = check_body(code, body, version, defined, where, problems)
        if used is not None and used not in defined:
            problems.append("%s: character %d used before it is defined" % (where, used))
        if code in (13, 15) and len(body) >= 2:
            ref = body[0] | (body[1] << 8)
            if ref not in defined:
                problems.append("%s: character %d used before it is defined" % (where, ref))
        try:
            for ref in swf_refs.record_references(code, body):
                if ref not in defined:
                    problems.append("%s: character %d used before it is defined" % (where, ref))
        except (ValueError, IndexError, struct.error) as e:
            problems.append("%s: references cannot be read: %s" % (where, e))
        if code in DEFINING and len(body) >= 2:
            cid = body[0] | (body[1] << 8)
            if cid in defined:
                problems.append("%s: character %d defined twice" % (where, cid))
            defined.add(cid)
        if code == 39:
            if length < 4:
                problems.append("%s: DefineSprite body too short" % where)
            else:
                count = body[2] | (body[3] << 8)
                nested, nested_frames, after = walk_tags(
                    data, body_start + 4, body_start + length, version, defined, problems, True)
                entry["tags"] = nested
                if after is not None and after != body_start + length:
                    problems.append("%s: %d byte(s) after the sprite's End" % (where, body_start + length - after))
                if nested_frames != count:
                    problems.append("%s: sprite frame count %d but %d ShowFrame tags" % (where, count, nested_frames))
        pos = body_start + length
        if code == 0:
            return tags, frames, pos


def walk(data):
    problems = []
    tags = []
    if len(data) < 8:
        return ["file too short for an SWF header (%d bytes)" % len(data)], tags
    sig = bytes(data[0:3])
    if sig != b"FWS":
        return ["signature %r is not FWS (uncompressed SWF)" % sig], tags
    version = data[3]
    if not 1 <= version <= 50:
        problems.append("version %d out of range" % version)
    length = int.from_bytes(data[4:8], "little")
    if length != len(data):
        problems.append("header file length %d differs from the file size %d" % (length, len(data)))
    try:
        b = Bits(data, 8)
        nbits, xmin, xmax, ymin, ymax = read_rect(b)
        if xmax <= xmin or ymax <= ymin:
            problems.append("frame rectangle (%d, %d)-(%d, %d) is empty or inverted" % (xmin, ymin, xmax, ymax))
        rate = b.u16()
        count = b.u16()
    except Problem:
        problems.append("file too short for its header")
        return problems, tags
    if rate == 0:
        problems.append("frame rate is 0")
    tags, frames, after = walk_tags(data, b.pos, len(data), version, set(), problems, False)
    if after is not None and after != len(data):
        problems.append("%d byte(s) after the End tag" % (len(data) - after))
    if frames != count:
        problems.append("header frame count %d but %d top-level ShowFrame tags" % (count, frames))
    return problems, tags


def main(argv):
    args = [a for a in argv[1:] if a != "--json"]
    as_json = "--json" in argv[1:]
    if len(args) != 1:
        sys.stderr.write("usage: swf_walk.py FILE [--json]\n")
        return 2
    try:
        with open(args[0], "rb") as f:
            data = f.read()
    except OSError as e:
        sys.stderr.write("swf_walk.py: %s\n" % e)
        return 2
    problems, tags = walk(data)
    if as_json:
        json.dump(tags, sys.stdout)
        sys.stdout.write("\n")
    out = sys.stderr if as_json else sys.stdout
    for p in problems:
        out.write(p + "\n")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
