#!/usr/bin/env python3
"""Draws the scroll-bar image sheets of the two control themes into resources/Talvane.

Each sheet holds three frames side by side, 20 x 12 pixels each (drawn at 10 x 6 points):
the top cap, the middle piece and the bottom cap. The frame data lives in
platform/controls/ControlTheme.cpp; keep the two in step.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngdraw import Canvas  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "Talvane")
FRAME_W, FRAME_H = 20, 12


def sheet(path, color, bar_width, radius):
    c = Canvas(FRAME_W * 3, FRAME_H)
    x0 = (FRAME_W - bar_width) / 2.0
    x1 = x0 + bar_width
    # Top cap: rounded at the top, square where it meets the middle piece.
    c.rounded_rect(x0, 1, x1, FRAME_H + radius, radius, color)
    # Middle piece: a plain bar, stretched to any length.
    c.rect(FRAME_W + x0, 0, FRAME_W + x1, FRAME_H, color)
    # Bottom cap: the top cap upside down.
    c.rounded_rect(2 * FRAME_W + x0, -radius, 2 * FRAME_W + x1, FRAME_H - 1, radius, color)
    # The caps' rectangles run past the sheet's top and bottom edges, which cut them square.
    c.save(path)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    sheet(os.path.join(OUT, "scrollBar_ios7.png"), (0, 0, 0, 128), 6, 3)
    sheet(os.path.join(OUT, "scrollBar_holoLight.png"), (120, 120, 120, 170), 8, 1)
