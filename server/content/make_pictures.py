#!/usr/bin/env python3
"""Draws the collectible pictures (128 x 128 RGBA PNGs) with the standard library only.

Run from anywhere: python3 server/content/make_pictures.py. Each picture is a soft disc in the
collectible's colour with a shape (star, gem, crown, ring) in a lighter tone, anti-aliased by
supersampling.
"""
import math
import os
import struct
import zlib

SIZE = 128
SS = 3  # samples per pixel and axis

PICTURES = {
    "bronze_star": ((176, 110, 60), "star"),
    "silver_star": ((150, 160, 175), "star"),
    "gold_star": ((222, 172, 40), "star"),
    "emerald": ((40, 160, 100), "gem"),
    "sapphire": ((50, 90, 200), "gem"),
    "ruby": ((200, 40, 70), "gem"),
    "crown": ((200, 150, 30), "crown"),
    "laurel": ((90, 140, 60), "ring"),
}


def star(x, y):
    angle = math.atan2(-y, x)
    r = math.hypot(x, y)
    k = (math.cos(5 * (angle - math.pi / 2)) + 1) / 2
    return r < 0.28 + 0.30 * k ** 2.2


def gem(x, y):
    if y < -0.18:
        return abs(x) < 0.42 - (-0.18 - y) * 1.0 and y > -0.42
    return abs(x) < 0.52 * (1 - (y + 0.18) / 0.7)


def crown(x, y):
    if -0.05 < y < 0.35 and abs(x) < 0.5:
        return True
    if -0.5 < y <= -0.05 and abs(x) < 0.5:
        peaks = [-0.5, 0.0, 0.5]
        return any(abs(x - p) < 0.18 * (y + 0.5) / 0.45 + 0.02 for p in peaks)
    return False


def ring(x, y):
    r = math.hypot(x, y)
    return 0.32 < r < 0.5 and not (y > 0.3 and abs(x) < 0.15)


SHAPES = {"star": star, "gem": gem, "crown": crown, "ring": ring}


def pixel(colour, shape, px, py):
    acc = [0.0, 0.0, 0.0, 0.0]
    for sy in range(SS):
        for sx in range(SS):
            x = ((px + (sx + 0.5) / SS) / SIZE) * 2 - 1
            y = ((py + (sy + 0.5) / SS) / SIZE) * 2 - 1
            r = math.hypot(x, y)
            if r > 0.96:
                continue
            shade = 0.75 + 0.25 * (1 - r)
            c = [v * shade for v in colour]
            if r > 0.88:
                c = [v * 0.6 for v in colour]
            elif SHAPES[shape](x, y):
                light = 0.55 + 0.45 * (1 - (y + 1) / 2)
                c = [min(255, v + (255 - v) * light) for v in colour]
            acc[0] += c[0]
            acc[1] += c[1]
            acc[2] += c[2]
            acc[3] += 255
    n = SS * SS
    alpha = acc[3] / n
    if alpha == 0:
        return (0, 0, 0, 0)
    cover = acc[3] / 255
    return tuple(int(round(v / cover)) for v in acc[:3]) + (int(round(alpha)),)


def png(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    out_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "collectibles")
    os.makedirs(out_dir, exist_ok=True)
    for code, (colour, shape) in PICTURES.items():
        rows = [[pixel(colour, shape, px, py) for px in range(SIZE)] for py in range(SIZE)]
        with open(os.path.join(out_dir, code + ".png"), "wb") as f:
            f.write(png(rows))


if __name__ == "__main__":
    main()
