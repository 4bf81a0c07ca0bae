#!/usr/bin/env python3
"""Draws the awards bar's two pictures with the standard library only: the coin
(assets/UpperMenu/score_256x256.png) and the placeholder shown until a collectible's own
picture arrives (assets/Collectibles/placeholder_award.png). Anti-aliased by supersampling.

Run from anywhere: python3 scripts/make_bar_pictures.py
"""
import math
import os
import struct
import zlib

SS = 3


def coin(x, y):
    r = math.hypot(x, y)
    if r > 0.96:
        return None
    gold = (236, 180, 40)
    if r > 0.84:
        return tuple(v * 0.72 for v in gold)
    if r > 0.74:
        return tuple(min(255, v * 1.08) for v in gold)
    # A raised five-point star on the face.
    angle = math.atan2(-y, x)
    k = (math.cos(5 * (angle - math.pi / 2)) + 1) / 2
    if r < 0.22 + 0.30 * k ** 2.2:
        return (255, 236, 150)
    shade = 0.86 + 0.14 * (1 - (y + 1) / 2)
    return tuple(v * shade for v in gold)


def placeholder(x, y):
    r = math.hypot(x, y)
    if r > 0.96:
        return None
    grey = (150, 160, 178)
    if r > 0.84:
        return tuple(v * 0.7 for v in grey)
    # A hollow medal ribbon: a ring with a notch at the top.
    if 0.34 < r < 0.52:
        return (232, 236, 242)
    return grey


def render(size, shade):
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    x = ((px + (sx + 0.5) / SS) / size) * 2 - 1
                    y = ((py + (sy + 0.5) / SS) / size) * 2 - 1
                    c = shade(x, y)
                    if c is None:
                        continue
                    acc[0] += c[0]
                    acc[1] += c[1]
                    acc[2] += c[2]
                    acc[3] += 255
            if acc[3] == 0:
                row.append((0, 0, 0, 0))
                continue
            cover = acc[3] / 255
            row.append(tuple(int(round(v / cover)) for v in acc[:3]) + (int(round(acc[3] / (SS * SS))),))
        rows.append(row)
    return rows


def png(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    size = len(rows)
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    assets = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
    for path, size, shade in (("UpperMenu/score_256x256.png", 256, coin),
                              ("Collectibles/placeholder_award.png", 128, placeholder)):
        with open(os.path.join(assets, path), "wb") as f:
            f.write(png(render(size, shade)))


if __name__ == "__main__":
    main()
