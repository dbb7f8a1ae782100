#!/usr/bin/env python3
"""Writes the common pack's UI skin: nine-slice panels and buttons and the icon set, as PNG files.

    tools/art/ui_skin.py [OUTPUT_FOLDER]      (default: content/common/ui)

Only Python's standard library is used (zlib for the PNG stream), and the output is the same on
every run, so the committed pictures are what this script writes (tests/render checks a few of
them). The skin is drawn white and grey, with a dark outline and a soft shadow: a UI image's colour
multiplies it, so one picture serves every tinted button and the outline keeps shapes readable on
any background. Icons are white symbols with a dark rim. docs/art.md shows the palette and sizes.
"""
import math
import os
import struct
import sys
import zlib

SS = 4  # samples per pixel side for antialiasing


def write_png(path, width, height, rgba):
    """rgba: bytearray of width*height*4."""
    raw = bytearray()
    stride = width * 4
    for y in range(height):
        raw.append(0)
        raw.extend(rgba[y * stride:(y + 1) * stride])

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


class Canvas:
    """A picture built from layers: each layer is a coverage function drawn in one colour."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def layer(self, inside, colour):
        """inside(x, y) -> bool, x and y in pixels (0 at the top left); colour (r, g, b, a) 0..1,
        or a function of y (0..1 down the picture) giving one."""
        w, h = self.w, self.h
        for py in range(h):
            for px in range(w):
                n = 0
                for sy in range(SS):
                    y = py + (sy + 0.5) / SS
                    for sx in range(SS):
                        if inside(px + (sx + 0.5) / SS, y):
                            n += 1
                if not n:
                    continue
                cov = n / (SS * SS)
                c = colour((py + 0.5) / h) if callable(colour) else colour
                a = c[3] * cov
                d = self.px[py * w + px]
                out_a = a + d[3] * (1 - a)
                if out_a > 0:
                    for k in range(3):
                        d[k] = (c[k] * a + d[k] * d[3] * (1 - a)) / out_a
                d[3] = out_a

    def save(self, path):
        out = bytearray()
        for r, g, b, a in self.px:
            out += bytes((round(r * 255), round(g * 255), round(b * 255), round(a * 255)))
        write_png(path, self.w, self.h, out)


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


OUTLINE = (0.17, 0.17, 0.17, 1.0)
SHADOW = (0.0, 0.0, 0.0, 0.28)


def panel(w, h, r, path):
    """A window or card: shadow, outline, light body with a soft top highlight."""
    c = Canvas(w, h)
    c.layer(rounded(1, 4, w - 1, h - 0.5, r), SHADOW)
    c.layer(rounded(1, 1, w - 1, h - 4, r), OUTLINE)
    c.layer(rounded(3.5, 3.5, w - 3.5, h - 6.5, r - 2.5), lambda t: (0.97 - 0.08 * t,) * 3 + (1.0,))
    c.layer(rounded(6, 5, w - 6, 7.5, 1.2), (1, 1, 1, 0.7))
    c.save(path)


_LAST = {}


def read_back(path, w, h):
    return [list(p) for p in _LAST[path]]


def button(w, h, r, path, face=1.0):
    """A raised button: shadow, outline, a darker lip at the bottom and a light face above it."""
    lip = max(5, h // 12)
    c = Canvas(w, h)
    c.layer(rounded(1, 4, w - 1, h - 0.5, r), SHADOW)
    c.layer(rounded(1, 1, w - 1, h - 3, r), OUTLINE)
    c.layer(rounded(4, 4, w - 4, h - 6, r - 3), (0.62, 0.62, 0.64, 1))
    c.layer(rounded(4, 4, w - 4, h - 6 - lip, r - 3), lambda t: (face * (1.0 - 0.12 * t),) * 3 + (1.0,))
    c.layer(rounded(r * 0.6, 7, w - r * 0.6, 7 + h * 0.12, h * 0.06), (1, 1, 1, 0.55 * face))
    c.save(path)
    _LAST[path] = [list(p) for p in c.px]


# ---- icons: shapes in a -1..1 box (y up), drawn white on a dark rim -------------------------------

def star_points(r_out=0.95, r_in=0.42):
    pts = []
    for i in range(10):
        a = math.pi / 2 + i * math.pi / 5
        r = r_in if i % 2 else r_out
        pts.append((r * math.cos(a), r * math.sin(a)))
    return pts


def in_poly(p, poly):
    x, y = p
    inside = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def seg_dist(p, a, b):
    ax, ay = a
    bx, by = b
    px, py = p
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + dx * t), py - (ay + dy * t))


def grow(shape, d):
    """The shape widened by d (for the rim), by sampling around the point."""
    ring = [(d * math.cos(k * math.pi / 4), d * math.sin(k * math.pi / 4)) for k in range(8)] + [(0, 0)]
    return lambda p: any(shape((p[0] + ox, p[1] + oy)) for ox, oy in ring)


def circle(cx, cy, r):
    return lambda p: (p[0] - cx) ** 2 + (p[1] - cy) ** 2 <= r * r


def box(x0, y0, x1, y1):
    return lambda p: x0 <= p[0] <= x1 and y0 <= p[1] <= y1


def union(*shapes):
    return lambda p: any(s(p) for s in shapes)


def minus(a, b):
    return lambda p: a(p) and not b(p)


def stroke(points, width):
    return lambda p: any(seg_dist(p, points[i], points[i + 1]) <= width for i in range(len(points) - 1))


def speaker():
    return union(box(-0.75, -0.28, -0.35, 0.28), lambda p: in_poly(p, [(-0.4, -0.3), (0.1, -0.75), (0.1, 0.75), (-0.4, 0.3)]))


def note():
    return union(circle(-0.35, -0.5, 0.28), circle(0.45, -0.35, 0.28), box(-0.15, -0.5, -0.05, 0.7),
                 box(0.65, -0.35, 0.75, 0.85), lambda p: in_poly(p, [(-0.15, 0.55), (0.75, 0.7), (0.75, 0.9), (-0.15, 0.75)]))


CROSS = stroke([(-0.8, -0.8), (0.8, 0.8)], 0.13)
CROSS2 = stroke([(-0.8, 0.8), (0.8, -0.8)], 0.13)


def gear():
    def inside(p):
        r = math.hypot(*p)
        a = math.atan2(p[1], p[0])
        tooth = 0.92 if (math.cos(8 * a) > 0.2) else 0.72
        return r <= tooth and r >= 0.3
    return inside


ICONS = {
    "lock": union(minus(circle(0, 0.25, 0.5), circle(0, 0.25, 0.3)), box(-0.6, -0.85, 0.6, 0.2)),
    "starFull": lambda p: in_poly(p, star_points()),
    "starEmpty": minus(lambda p: in_poly(p, star_points()), lambda p: in_poly(p, star_points(0.62, 0.27))),
    "play": lambda p: in_poly(p, [(-0.55, -0.8), (0.8, 0.0), (-0.55, 0.8)]),
    "pause": union(box(-0.6, -0.75, -0.15, 0.75), box(0.15, -0.75, 0.6, 0.75)),
    "home": union(lambda p: in_poly(p, [(-0.9, 0.05), (0, 0.85), (0.9, 0.05)]),
                  minus(box(-0.6, -0.85, 0.6, 0.1), box(-0.18, -0.85, 0.18, -0.3))),
    "restart": union(minus(minus(circle(0, 0, 0.75), circle(0, 0, 0.5)), lambda p: p[0] > 0 and p[1] > -0.1 and p[1] < 0.55 and p[0] > 0.05),
                     lambda p: in_poly(p, [(0.2, 0.0), (0.95, 0.0), (0.6, 0.45)])),
    "gear": minus(gear(), circle(0, 0, 0.28)),
    "coin": union(minus(circle(0, 0, 0.9), circle(0, 0, 0.7)), box(-0.12, -0.45, 0.12, 0.45)),
    "check": stroke([(-0.7, 0.0), (-0.2, -0.55), (0.75, 0.6)], 0.16),
    "cross": union(CROSS, CROSS2),
    "sound": union(speaker(), minus(minus(circle(0.1, 0, 0.7), circle(0.1, 0, 0.55)), lambda p: p[0] < 0.3)),
    "soundOff": union(speaker(), stroke([(0.35, -0.35), (0.85, 0.35)], 0.1), stroke([(0.35, 0.35), (0.85, -0.35)], 0.1)),
    "music": note(),
    "musicOff": union(note(), stroke([(-0.85, -0.85), (0.85, 0.85)], 0.1)),
    "fuel": union(minus(box(-0.6, -0.85, 0.3, 0.7), box(-0.4, 0.15, 0.1, 0.5)),
                  stroke([(0.3, 0.3), (0.65, 0.1), (0.65, -0.5), (0.8, -0.6)], 0.09)),
    "cart": union(stroke([(-0.95, 0.6), (-0.6, 0.6), (-0.35, -0.3), (0.6, -0.3), (0.8, 0.35), (-0.5, 0.35)], 0.09),
                  circle(-0.25, -0.62, 0.15), circle(0.5, -0.62, 0.15)),
    "tractor": union(circle(-0.45, -0.35, 0.45), circle(0.55, -0.55, 0.25), box(-0.45, -0.3, 0.7, 0.15),
                     box(-0.75, -0.1, -0.1, 0.75), box(0.35, 0.1, 0.45, 0.55)),
    "tool": union(box(-0.85, 0.2, 0.85, 0.4), *[stroke([(x, 0.3), (x - 0.12, -0.6)], 0.07) for x in (-0.65, -0.3, 0.05, 0.4, 0.75)]),
}


def draw_icon(c, name, cx, cy, size, body=(1, 1, 1, 1)):
    """Draws icon `name` on canvas c in a square of `size` pixels centred on (cx, cy)."""
    shape = ICONS[name]
    scale = 2.0 / (size - 8)

    def to_unit(x, y):
        return ((x - cx) * scale, (cy - y) * scale)

    rim = grow(shape, 0.09)
    c.layer(lambda x, y: rim(to_unit(x, y + 2)), (0, 0, 0, 0.25))
    c.layer(lambda x, y: rim(to_unit(x, y)), OUTLINE)
    c.layer(lambda x, y: shape(to_unit(x, y)), body)


def icon(name, w, h, path):
    c = Canvas(w, h)
    draw_icon(c, name, w / 2, h / 2, min(w, h))
    c.save(path)


def toggle(w, h, r, name, on, path):
    """A settings button that shows its state by its icon: the symbol, or the symbol crossed out on
    a greyed face (its label says what it is)."""
    button(w, h, r, path, face=1.0 if on else 0.7)
    c = Canvas(w, h)
    c.px = read_back(path, w, h)
    draw_icon(c, name, w - h * 0.55, h * 0.45, h * 0.62, (1, 1, 1, 1) if on else (0.92, 0.92, 0.92, 1))
    c.save(path)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content", "common", "ui")
    os.makedirs(out, exist_ok=True)
    panel(64, 64, 14, os.path.join(out, "panel.png"))
    button(256, 96, 24, os.path.join(out, "button.png"))
    button(110, 90, 18, os.path.join(out, "levelButton.png"))
    sizes = {"lock": (110, 90), "starFull": (80, 80), "starEmpty": (80, 80)}
    for name in ICONS:
        if name in ("musicOff", "soundOff"):
            continue
        w, h = sizes.get(name, (96, 96))
        icon(name, w, h, os.path.join(out, name + ".png"))
    toggle(220, 80, 22, "music", True, os.path.join(out, "musicOn.png"))
    toggle(220, 80, 22, "musicOff", False, os.path.join(out, "musicOff.png"))
    toggle(220, 80, 22, "sound", True, os.path.join(out, "soundOn.png"))
    toggle(220, 80, 22, "soundOff", False, os.path.join(out, "soundOff.png"))


if __name__ == "__main__":
    main()
