#!/usr/bin/python3
"""Writes the demo's assets: a 64x64 PNG badge with soft edges and a two-second WAV chord.

Run from anywhere; the files land in assets/ beside this script. The committed files were made by
this script, so running it again changes nothing."""
import math
import os
import struct
import wave
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "assets")


def png(path, width, height, pixel):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        f.write(chunk(b"IEND", b""))


def badge(x, y):
    # A disc shading from orange to red, its edge fading out over two pixels.
    d = math.hypot(x - 31.5, y - 31.5)
    alpha = max(0.0, min(1.0, (30.0 - d) / 2.0))
    return (255, int(200 - 2.5 * y), 40, int(round(alpha * 255)))


def chord(path, rate=22050, seconds=2.0):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        frames = bytearray()
        for i in range(int(rate * seconds)):
            t = i / rate
            fade = min(1.0, t * 20, (seconds - t) * 20)
            v = sum(math.sin(2 * math.pi * f * t) for f in (440.0, 554.37, 659.25)) / 3
            frames += struct.pack("<h", int(round(v * fade * 12000)))
        w.writeframes(bytes(frames))


if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    png(os.path.join(HERE, "badge.png"), 64, 64, badge)
    chord(os.path.join(HERE, "chord.wav"))
