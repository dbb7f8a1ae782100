#!/usr/bin/env python3
"""Writes the cross-promotion pictures of our own games: an icon and a banner for each, as PNG files.

    tools/art/cross_promo.py [OUTPUT_FOLDER]      (default: content/common/ui)

Built on the drawing helpers of ui_skin.py (Python's standard library only); the output is the same
on every run, so the committed pictures are what this script writes. Each game has its colour, a
symbol on a rounded tile (the icon, 128 x 128) and the same symbol beside the game's name drawn as
block letters on a wide card (the banner, 288 x 96). docs/art.md lists them.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ui_skin as skin  # noqa: E402
from ui_skin import box, circle, minus, rounded, stroke, union  # noqa: E402

# ---- the symbols, in a -1..1 box (y up) -------------------------------------------------------------

def taxi():
    body = union(box(-0.9, -0.35, 0.9, 0.15), lambda p: skin.in_poly(p, [(-0.55, 0.15), (-0.35, 0.6), (0.35, 0.6), (0.6, 0.15)]))
    windows = union(lambda p: skin.in_poly(p, [(-0.42, 0.2), (-0.28, 0.5), (-0.04, 0.5), (-0.04, 0.2)]),
                    lambda p: skin.in_poly(p, [(0.04, 0.2), (0.04, 0.5), (0.28, 0.5), (0.45, 0.2)]))
    sign = box(-0.18, 0.62, 0.18, 0.8)
    return union(minus(body, windows), sign, circle(-0.5, -0.4, 0.24), circle(0.5, -0.4, 0.24))


def fire_engine():
    cab = box(0.35, -0.35, 0.95, 0.4)
    body = box(-0.95, -0.35, 0.4, 0.2)
    ladder = union(stroke([(-0.85, 0.35), (0.3, 0.55)], 0.05), stroke([(-0.85, 0.2), (0.3, 0.4)], 0.05),
                   *[stroke([(x, 0.22 + (x + 0.85) * 0.17), (x, 0.37 + (x + 0.85) * 0.17)], 0.04) for x in (-0.7, -0.4, -0.1, 0.2)])
    window = box(0.55, 0.05, 0.85, 0.3)
    return union(minus(cab, window), body, ladder, box(0.55, 0.45, 0.75, 0.55),
                 circle(-0.55, -0.42, 0.22), circle(0.6, -0.42, 0.22))


SYMBOLS = {"tractor": skin.ICONS["tractor"], "taxi": taxi(), "fireEngine": fire_engine()}

# ---- block letters (5 x 7 cells) for the names ---------------------------------------------------------

FONT = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "C": ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    " ": ["00000"] * 7,
}


def text_shape(text, x0, y0, cell):
    """The letters of `text` with their top left at (x0, y0) in pixels, `cell` pixels a cell."""
    cells = set()
    for i, ch in enumerate(text):
        for row, bits in enumerate(FONT[ch]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    cells.add((i * 6 + col, row))

    def inside(x, y):
        cx = math.floor((x - x0) / cell)
        cy = math.floor((y - y0) / cell)
        return (cx, cy) in cells
    return inside


# ---- the games ------------------------------------------------------------------------------------------

GAMES = [
    # file stem, symbol, name on the banner, tile colour (top), tile colour (bottom)
    ("promoFarm", "tractor", "FARM", (0.42, 0.72, 0.30), (0.22, 0.50, 0.18)),
    ("promoCity", "taxi", "CITY", (0.30, 0.58, 0.92), (0.16, 0.34, 0.70)),
    ("promoRescue", "fireEngine", "RESCUE", (0.92, 0.34, 0.24), (0.66, 0.16, 0.12)),
]


def gradient(top, bottom):
    return lambda t: tuple(top[k] + (bottom[k] - top[k]) * t for k in range(3)) + (1.0,)


def symbol(c, name, cx, cy, size):
    shape = SYMBOLS[name]
    scale = 2.0 / (size - 8)

    def to_unit(x, y):
        return ((x - cx) * scale, (cy - y) * scale)

    rim = skin.grow(shape, 0.09)
    c.layer(lambda x, y: rim(to_unit(x, y + 2)), (0, 0, 0, 0.25))
    c.layer(lambda x, y: rim(to_unit(x, y)), skin.OUTLINE)
    c.layer(lambda x, y: shape(to_unit(x, y)), (1, 1, 1, 1))


def card(w, h, r, top, bottom):
    c = skin.Canvas(w, h)
    c.layer(rounded(1, 4, w - 1, h - 0.5, r), skin.SHADOW)
    c.layer(rounded(1, 1, w - 1, h - 4, r), skin.OUTLINE)
    c.layer(rounded(3.5, 3.5, w - 3.5, h - 6.5, r - 2.5), gradient(top, bottom))
    c.layer(rounded(8, 6, w - 8, 9, 1.5), (1, 1, 1, 0.45))
    return c


def icon(path, sym, top, bottom):
    c = card(128, 128, 26, top, bottom)
    symbol(c, sym, 64, 62, 104)
    c.save(path)


def banner(path, sym, name, top, bottom):
    w, h = 288, 96
    c = card(w, h, 18, top, bottom)
    symbol(c, sym, 52, 46, 78)
    cell = min(5, 160 // (len(name) * 6 - 1))
    width = (len(name) * 6 - 1) * cell
    x0 = 100 + (w - 112 - width) / 2
    letters = text_shape(name, x0, 14 + (35 - 7 * cell) / 2, cell)
    c.layer(lambda x, y: letters(x - 1.5, y - 2), (0, 0, 0, 0.3))
    c.layer(letters, (1, 1, 1, 1))
    play = text_shape("PLAY", 100 + (w - 112 - 23 * 3) / 2, 62, 3)
    c.layer(rounded(100 + (w - 112 - 23 * 3) / 2 - 8, 57, 100 + (w - 112 + 23 * 3) / 2 + 8, 88, 8), (1.0, 0.82, 0.2, 1))
    c.layer(play, (0.17, 0.17, 0.17, 1))
    c.save(path)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content", "common", "ui")
    os.makedirs(out, exist_ok=True)
    for stem, sym, name, top, bottom in GAMES:
        icon(os.path.join(out, stem + "Icon.png"), sym, top, bottom)
        banner(os.path.join(out, stem + "Banner.png"), sym, name, top, bottom)


if __name__ == "__main__":
    main()
