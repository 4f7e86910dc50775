#!/usr/bin/python3
"""Cross-checks swf_walk.py against Debian's python3-yaswfp on one file.

    swf_crosscheck.py FILE [--dump]

Both must read the same header (version, file length, frame count) and the same top-level tag
sequence; yaswfp must parse every body without an exception. Exits 0 when they agree; --dump
prints yaswfp's reading of every tag. Needs /usr/bin/python3 (yaswfp is a Debian package).
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import swf_walk  # noqa: E402
from yaswfp import swfparser  # noqa: E402

NAME_TO_CODE = {name: code for code, name in swfparser.TAG_NAMES.items()}


def yaswfp_code(tag):
    name = str(getattr(tag, "name", ""))
    m = re.match(r"UnspecifiedObject\(tag=(\d+)\)", name)
    if m:
        return int(m.group(1))
    # Tags yaswfp knows by name but does not parse come back as UnknownObject with that name.
    return NAME_TO_CODE.get(type(tag).__name__, NAME_TO_CODE.get(name))


def main(argv):
    args = [a for a in argv[1:] if a != "--dump"]
    if len(args) != 1:
        sys.stderr.write("usage: swf_crosscheck.py FILE [--dump]\n")
        return 2
    with open(args[0], "rb") as f:
        data = f.read()
    problems, tags = swf_walk.walk(data)
    for p in problems:
        print("walker: " + p)
    try:
        parsed = swfparser.parsefile(args[0])
    except Exception as e:  # yaswfp reports malformed input by raising
        print("yaswfp: cannot parse: %r" % e)
        return 1
    h = parsed.header
    ok = not problems
    for field, mine in (("Version", data[3]), ("FileLength", len(data))):
        if getattr(h, field) != mine:
            print("yaswfp: header %s %r, walker %r" % (field, getattr(h, field), mine))
            ok = False
    walker_codes = [t["code"] for t in tags if t["code"] != 0]
    yaswfp_codes = [yaswfp_code(t) for t in parsed.tags]
    if walker_codes != yaswfp_codes:
        print("tag sequences differ: walker %s, yaswfp %s" % (walker_codes, yaswfp_codes))
        ok = False
    frames = sum(1 for c in yaswfp_codes if c == 1)
    if h.FrameCount != frames:
        print("yaswfp: header frame count %d, %d ShowFrame tags" % (h.FrameCount, frames))
        ok = False
    if "--dump" in argv[1:]:
        print(h)
        for t in parsed.tags:
            print(repr(t))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
