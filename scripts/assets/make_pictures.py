#!/usr/bin/env python3
"""Draws the app's pictures as RGBA PNG files, with the Python standard library only.

Every shape is a signed-distance function in pixel units (negative inside). A pixel's coverage is
taken from the distance at sub-pixel sample points, which gives clean anti-aliased edges without an
imaging library. Output is deterministic: the same script always writes the same bytes.

    python3 scripts/assets/make_pictures.py [--out assets] [--preview DIR]
"""

import argparse
import math
import pathlib
import struct
import zlib

# ---------------------------------------------------------------------------------------------
# Shapes: functions (x, y) -> signed distance in pixels, in a frame centred on the canvas, y up.


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def rounded_box(cx, cy, half_w, half_h, radius):
    def sdf(x, y):
        qx = abs(x - cx) - half_w + radius
        qy = abs(y - cy) - half_h + radius
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - radius

    return sdf


def capsule(ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy

    def sdf(x, y):
        px, py = x - ax, y - ay
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, (px * dx + py * dy) / length2))
        return math.hypot(px - dx * t, py - dy * t) - r

    return sdf


def polygon(points):
    """Exact distance to a simple polygon (points in order, either winding)."""
    n = len(points)

    def sdf(x, y):
        vx, vy = points[0]
        d = (x - vx) ** 2 + (y - vy) ** 2
        inside = False
        j = n - 1
        for i in range(n):
            ix, iy = points[i]
            jx, jy = points[j]
            ex, ey = jx - ix, jy - iy
            wx, wy = x - ix, y - iy
            t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
            bx, by = wx - ex * t, wy - ey * t
            d = min(d, bx * bx + by * by)
            if (iy > y) != (jy > y) and x < ix + (y - iy) * ex / ey:
                inside = not inside
            j = i
        return -math.sqrt(d) if inside else math.sqrt(d)

    return sdf


def arc(cx, cy, r, start_deg, sweep_deg, width):
    """A stroke of the given width along a circular arc with round ends; angles counter-clockwise."""
    a0 = math.radians(start_deg)
    sweep = math.radians(sweep_deg)
    ends = [(cx + r * math.cos(a), cy + r * math.sin(a)) for a in (a0, a0 + sweep)]
    lo, span = (a0, sweep) if sweep >= 0 else (a0 + sweep, -sweep)

    def sdf(x, y):
        rel = (math.atan2(y - cy, x - cx) - lo) % math.tau
        if rel <= span:
            d = abs(math.hypot(x - cx, y - cy) - r)
        else:
            d = min(math.hypot(x - ex, y - ey) for ex, ey in ends)
        return d - width / 2

    return sdf


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def offset(shape, amount):
    """Grows (positive) or shrinks the shape by `amount` pixels."""
    return lambda x, y: shape(x, y) - amount


def transformed(shape, angle_deg=0.0, dx=0.0, dy=0.0, mirror_x=False):
    """The shape mirrored (about x = 0), rotated counter-clockwise about the origin, then moved."""
    c, s = math.cos(math.radians(angle_deg)), math.sin(math.radians(angle_deg))

    def sdf(x, y):
        x, y = x - dx, y - dy
        ux, uy = c * x + s * y, -s * x + c * y
        return shape(-ux if mirror_x else ux, uy)

    return sdf


# ---------------------------------------------------------------------------------------------
# Canvas with premultiplied float RGBA and "over" compositing.


class Canvas:
    def __init__(self, width, height, supersample=3):
        self.width, self.height = width, height
        self.pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]
        n = supersample
        self.samples = [((i + 0.5) / n - 0.5, (j + 0.5) / n - 0.5) for j in range(n) for i in range(n)]
        self.scale = float(n)

    def fill(self, shape, rgb, alpha=1.0, box=None):
        """Paints `shape` in colour `rgb` (0..1 floats); `box` (x0, y0, x1, y1, centred frame, y up)
        limits the work to where the shape can be."""
        w, h = self.width, self.height
        if box is None:
            cols, rows = range(w), range(h)
        else:
            x0, y0, x1, y1 = box
            cols = range(max(0, int(math.floor(x0 + w / 2)) - 1), min(w, int(math.ceil(x1 + w / 2)) + 1))
            rows = range(max(0, int(math.floor(h / 2 - y1)) - 1), min(h, int(math.ceil(h / 2 - y0)) + 1))
        r, g, b = rgb
        samples, scale, count = self.samples, self.scale, len(self.samples)
        for row in rows:
            cy = h / 2 - (row + 0.5)
            base = row * w
            for col in cols:
                cx = col + 0.5 - w / 2
                d = shape(cx, cy)
                if d > 1.0:
                    continue
                if d < -1.0:
                    cover = 1.0
                else:
                    cover = 0.0
                    for sx, sy in samples:
                        ds = shape(cx + sx, cy - sy) * scale
                        cover += 1.0 if ds <= -0.5 else (0.0 if ds >= 0.5 else 0.5 - ds)
                    cover /= count
                a = alpha * cover
                if a <= 0.0:
                    continue
                px = self.pixels[base + col]
                keep = 1.0 - a
                px[0] = r * a + px[0] * keep
                px[1] = g * a + px[1] * keep
                px[2] = b * a + px[2] * keep
                px[3] = a + px[3] * keep

    def rgba_bytes(self, bleed_rgb):
        """Straight-alpha 8-bit RGBA rows; fully transparent pixels take `bleed_rgb` so filtering
        at the edges does not pull in a dark fringe."""
        out = bytearray()
        bleed = bytes(round(c * 255) for c in bleed_rgb)
        for row in range(self.height):
            out.append(0)  # PNG filter type: none
            for px in self.pixels[row * self.width:(row + 1) * self.width]:
                a = px[3]
                a8 = round(min(1.0, a) * 255)
                if a8 == 0:
                    out += bleed + b"\x00"
                else:
                    out += bytes(min(255, round(c / a * 255)) for c in px[:3]) + bytes((a8,))
        return bytes(out)

    def composited_over(self, background_rgb, tint=(1.0, 1.0, 1.0, 1.0)):
        """A copy flattened onto an opaque colour, with the picture multiplied by `tint` first, as
        the game's sprite renderer does; for previews."""
        flat = Canvas(self.width, self.height, supersample=1)
        tr, tg, tb, ta = tint
        br, bg, bb = background_rgb
        for dst, src in zip(flat.pixels, self.pixels):
            a = src[3] * ta
            dst[0] = src[0] * ta * tr + br * (1 - a)
            dst[1] = src[1] * ta * tg + bg * (1 - a)
            dst[2] = src[2] * ta * tb + bb * (1 - a)
            dst[3] = 1.0
        return flat


def png_bytes(width, height, raw_rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw_rows, 9))
            + chunk(b"IEND", b""))


def save(canvas, path, bleed_rgb):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(png_bytes(canvas.width, canvas.height, canvas.rgba_bytes(bleed_rgb)))
    print(f"wrote {path} ({path.stat().st_size} bytes)")


def hex_rgb(text):
    return tuple(int(text[i:i + 2], 16) / 255 for i in (1, 3, 5))


WHITE = (1.0, 1.0, 1.0)

# ---------------------------------------------------------------------------------------------
# Bullseye of target cells. The game tints it (magenta, half transparent) and sizes it so that
# the circle at 0.9 of the picture's half size runs along the cell's edge; the strong outer ring
# sits on that circle. The middle stays light so the cell's number remains readable.

BULLSEYE_SIZE = 512


def draw_bullseye():
    size = BULLSEYE_SIZE
    c = Canvas(size, size)
    edge = 0.9 * size / 2
    inner = 0.6 * edge
    c.fill(circle(0, 0, inner), WHITE, alpha=0.16, box=(-inner, -inner, inner, inner))
    c.fill(ring(0, 0, inner, 16), WHITE, alpha=0.8, box=(-inner - 10, -inner - 10, inner + 10, inner + 10))
    c.fill(ring(0, 0, edge, 30), WHITE, box=(-edge - 16, -edge - 16, edge + 16, edge + 16))
    near, far, r = inner + 22, edge - 28, 8
    for ux, uy in ((1, 0), (0, 1), (-1, 0), (0, -1)):
        ends = (ux * near, uy * near, ux * far, uy * far)
        box = (min(ends[0::2]) - r, min(ends[1::2]) - r, max(ends[0::2]) + r, max(ends[1::2]) + r)
        c.fill(capsule(*ends, r), WHITE, alpha=0.8, box=box)
    return c


# ---------------------------------------------------------------------------------------------
# Keypad icons. The game draws them untinted over the key face (light lavender, black labels),
# so the glyphs are drawn in the keys' label ink; their larger side is fitted to the key, so the
# glyph fills the picture up to a small margin.

ICON_SIZE = 256
ICON_INK = hex_rgb("#1B2233")


def arrow_right():
    """A bold arrow pointing right, centred on the origin; the outline is grown by a few pixels so
    its corners come out rounded."""
    outline = [(100, 0), (4, 92), (4, 28), (-100, 28), (-100, -28), (4, -28), (4, -92)]
    return offset(polygon(outline), 10)


def draw_arrow(angle):
    c = Canvas(ICON_SIZE, ICON_SIZE)
    c.fill(transformed(arrow_right(), angle), ICON_INK)
    return c


def undo_glyph():
    """A hooked arrow: the head points left at the top, the shaft bends down around the right."""
    r, width = 62, 44
    cx, cy = 30, -20
    top = cy + r
    bend = arc(cx, cy, r, 90, -180, width)
    upper = capsule(-40, top, cx, top, width / 2)
    lower = capsule(-70, cy - r, cx, cy - r, width / 2)
    head = offset(polygon([(-112, top), (-40, top + 64), (-40, top - 64)]), 4)
    return union(bend, upper, lower, head)


def draw_undo(mirror):
    c = Canvas(ICON_SIZE, ICON_SIZE)
    c.fill(transformed(undo_glyph(), mirror_x=mirror), ICON_INK)
    return c


# ---------------------------------------------------------------------------------------------
# Curtain logo: shown at 420 x 420 units in the middle of the yellow curtain. A navy badge with
# a 3 x 3 board; the middle column hints at the game's rule with pips: top (3) = bottom (2) +
# middle (1).

LOGO_SIZE = 512
LOGO_NAVY = hex_rgb("#1E2A47")
LOGO_TILE = hex_rgb("#FFF7E0")
LOGO_TILE_LIP = hex_rgb("#C9BFA6")
LOGO_ACCENT = hex_rgb("#E0479E")
LOGO_ACCENT_LIP = hex_rgb("#9E2468")
LOGO_SHADOW = hex_rgb("#6B4A00")


def draw_logo():
    c = Canvas(LOGO_SIZE, LOGO_SIZE)
    half, corner = 224, 66
    c.fill(rounded_box(8, -12, half, half, corner), LOGO_SHADOW, alpha=0.28)
    c.fill(rounded_box(0, 0, half, half, corner), LOGO_NAVY)
    pitch, tile, lip, pip_step, pip = 134, 54, 8, 26, 12.5
    pips = {1: [(-1, 1), (0, 0), (1, -1)], 0: [(0, 0)], -1: [(-1, -1), (1, 1)]}
    for row in (-1, 0, 1):
        for col in (-1, 0, 1):
            x, y = col * pitch, row * pitch + lip / 2
            face, edge = (LOGO_ACCENT, LOGO_ACCENT_LIP) if col == 0 else (LOGO_TILE, LOGO_TILE_LIP)
            box = (x - tile, y - tile - lip, x + tile, y + tile)
            c.fill(rounded_box(x, y - lip, tile, tile, 22), edge, box=box)
            c.fill(rounded_box(x, y, tile, tile, 22), face, box=box)
            if col == 0:
                for px, py in pips[row]:
                    c.fill(circle(x + px * pip_step, y + py * pip_step, pip), LOGO_TILE, box=box)
    return c


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=str(pathlib.Path(__file__).resolve().parents[2] / "assets"),
                        help="asset root to write into (default: the repository's assets/)")
    parser.add_argument("--preview", help="also write flattened previews (tinted, on app colours) here")
    args = parser.parse_args()
    out = pathlib.Path(args.out)

    bullseye = draw_bullseye()
    for name in ("target", "target_512x512"):
        save(bullseye, out / "PlayField" / f"{name}.png", WHITE)

    icons = {"RIGHT": draw_arrow(0), "UP": draw_arrow(90), "LEFT": draw_arrow(180), "DOWN": draw_arrow(270),
             "UNDO": draw_undo(False), "REDO": draw_undo(True)}
    for name, icon in icons.items():
        save(icon, out / "ChoiceField" / f"{name}.png", ICON_INK)

    logo = draw_logo()
    save(logo, out / "Branding" / "VantoqGamesLogo.png", LOGO_NAVY)

    if args.preview:
        preview = pathlib.Path(args.preview)
        save(bullseye.composited_over((0.5, 1.0, 0.5), (1.0, 0.0, 1.0, 0.5)), preview / "target_on_cell.png", WHITE)
        for name, icon in icons.items():
            save(icon.composited_over((0.75, 0.75, 1.0)), preview / f"{name}_on_key.png", WHITE)
        save(logo.composited_over((1.0, 221 / 255, 0.0)), preview / "logo_on_curtain.png", WHITE)


if __name__ == "__main__":
    main()
