#!/usr/bin/env python3
"""Draws the bar pictures with the standard library only: the awards bar's coin
(assets/UpperMenu/score_256x256.png) and the placeholder shown until a collectible's own picture
arrives (assets/Collectibles/placeholder_award.png), and the upper menu's icons and edition logos
(assets/UpperMenu/*_256x256.png). Anti-aliased by supersampling.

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


# ---- upper menu icons ----
# Each icon is a list of layers (inside test, colour) painted in order; a colour of None cuts the
# layers below back to transparent. Points are in -1..1 with y growing downwards.

INK = (36, 50, 82)
SKY = (118, 168, 228)
GREEN = (38, 168, 84)
GREY = (150, 156, 168)
RED = (224, 58, 52)
WHITE = (255, 255, 255)


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def box(cx, cy, hw, hh, rad=0.0, angle=0.0):
    c, s = math.cos(angle), math.sin(angle)

    def inside(x, y):
        dx, dy = x - cx, y - cy
        u, v = abs(c * dx + s * dy) - (hw - rad), abs(-s * dx + c * dy) - (hh - rad)
        return math.hypot(max(u, 0), max(v, 0)) + min(max(u, v), 0) <= rad
    return inside


def capsule(ax, ay, bx, by, r):
    def inside(x, y):
        px, py, qx, qy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * qx + py * qy) / (qx * qx + qy * qy)))
        return (px - qx * t) ** 2 + (py - qy * t) ** 2 <= r * r
    return inside


def polygon(*points):
    # Convex, clockwise on screen (y down).
    edges = list(zip(points, points[1:] + points[:1]))
    return lambda x, y: all((bx - ax) * (y - ay) - (by - ay) * (x - ax) >= 0 for (ax, ay), (bx, by) in edges)


def arc(cx, cy, radius, half_width, half_angle):
    # Part of a ring around (cx, cy) that opens upwards, with round ends.
    ends = [(cx + radius * math.sin(a), cy - radius * math.cos(a)) for a in (-half_angle, half_angle)]

    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - radius) <= half_width and abs(math.atan2(x - cx, cy - y)) <= half_angle:
            return True
        return any((x - ex) ** 2 + (y - ey) ** 2 <= half_width ** 2 for ex, ey in ends)
    return inside


def painted(layers):
    def shade(x, y):
        colour = None
        for inside, paint in layers:
            if inside(x, y):
                colour = paint(x, y) if callable(paint) else paint
        return colour
    return shade


def gradient(top, bottom):
    return lambda x, y: tuple(a + (b - a) * (y + 1) / 2 for a, b in zip(top, bottom))


def signal(badge, strike):
    layers = [(circle(0, 0, 0.94), badge),
              (arc(0, 0.36, 0.64, 0.085, 0.8), WHITE),
              (arc(0, 0.36, 0.36, 0.085, 0.8), WHITE),
              (circle(0, 0.36, 0.12), WHITE)]
    if strike:
        layers += [(capsule(-0.56, -0.56, 0.56, 0.56, 0.17), badge),
                   (capsule(-0.56, -0.56, 0.56, 0.56, 0.085), strike)]
    return painted(layers)


def envelope(full):
    layers = [(box(-0.02, 0.1, 0.84, 0.6, 0.14), INK),
              (capsule(-0.62, -0.28, -0.02, 0.2, 0.075), WHITE),
              (capsule(-0.02, 0.2, 0.58, -0.28, 0.075), WHITE)]
    if full:
        layers += [(circle(0.62, -0.56, 0.4), None), (circle(0.62, -0.56, 0.3), RED)]
    return painted(layers)


def badge(top, bottom, marks):
    return painted([(box(0, 0, 0.94, 0.94, 0.3), gradient(top, bottom))] + [(m, WHITE) for m in marks])


def inset(shade, scale):
    # Leaves a transparent margin, so the icon breathes inside its button.
    return lambda x, y: shade(x / scale, y / scale) if max(abs(x), abs(y)) <= scale else None


def gear(x, y):
    r = math.hypot(x, y)
    a = math.atan2(y, x)
    tooth = max(0.0, min(1.0, (math.cos(8 * a) + 0.15) * 1.6))
    if r <= 0.3 or r > 0.6 + 0.3 * tooth:
        return None
    return INK


ICONS = {name: inset(shade, scale) for name, (shade, scale) in {
    "online": (signal(GREEN, None), 1.0),
    "offline": (signal(GREY, (196, 64, 60)), 1.0),
    "games": (painted([(box(-0.16, -0.04, 0.48, 0.62, 0.12, -0.24), SKY),
                      (box(0.16, 0.12, 0.58, 0.72, 0.16), None),
                      (box(0.16, 0.12, 0.5, 0.64, 0.1), INK)] +
                     [(circle(0.16 + 0.27 * i, 0.12 + 0.27 * j, 0.075), WHITE) for i in (-1, 0, 1) for j in (-1, 0, 1)]), 0.8),
    "mailbox_empty": (envelope(False), 0.8),
    "mailbox_full": (envelope(True), 0.8),
    "portrait_menu": (painted([(capsule(-0.68, y, 0.68, y, 0.13), INK) for y in (-0.52, 0, 0.52)]), 0.66),
    "menu": (painted([(polygon((-0.64, -0.02), (0, -0.62), (0.64, -0.02)), INK),
                     (box(0, 0.38, 0.5, 0.44, 0.08), INK),
                     (box(0, 0.6, 0.15, 0.26, 0.06), None),
                     (capsule(-0.84, 0.04, 0, -0.74, 0.11), INK),
                     (capsule(0, -0.74, 0.84, 0.04, 0.11), INK)]), 0.8),
    "settings": (gear, 0.8),
    "account": (painted([(lambda x, y: (x / 0.72) ** 2 + ((y - 0.74) / 0.62) ** 2 <= 1 and y <= 0.86, INK),
                        (circle(0, -0.36, 0.46), None),
                        (circle(0, -0.36, 0.34), INK)]), 0.8),
    "logo_quelmira": (badge((118, 80, 214), (32, 170, 186),
                           [lambda x, y: abs(math.hypot(x, y + 0.06) - 0.42) <= 0.13,
                            capsule(0.16, 0.22, 0.5, 0.58, 0.12)]), 0.9),
    "logo_pombrel": (badge((244, 150, 48), (218, 78, 62), [circle(0, 0, 0.34)]), 0.9),
    "logo_zintola": (badge((56, 132, 222), (40, 178, 120), [box(0, 0, 0.3, 0.3, 0.06, math.pi / 4)]), 0.9),
}.items()}


def main():
    assets = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
    for path, size, shade in (("UpperMenu/score_256x256.png", 256, coin),
                              ("Collectibles/placeholder_award.png", 128, placeholder)) + tuple(
            ("UpperMenu/%s_256x256.png" % name, 256, shade) for name, shade in ICONS.items()):
        with open(os.path.join(assets, path), "wb") as f:
            f.write(png(render(size, shade)))


if __name__ == "__main__":
    main()
