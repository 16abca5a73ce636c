#!/usr/bin/env python3
"""Draws the seasonal-abundance bar's frame into resources/essentialImages.

The frame is transparent inside: the bar, its column covers and the day marker are drawn
behind it, and the month labels sit in its top band.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngdraw import Canvas  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "essentialImages")

EDGE = (90, 90, 90, 255)
DIVIDER = (150, 150, 150, 200)


def frame(path, scale):
    w, h = 304 * scale, 51 * scale
    c = Canvas(w, h)
    edge = scale
    band = round(h * 0.2)  # the top fifth holds the month labels
    c.rect(0, 0, w, edge, EDGE)
    c.rect(0, h - edge, w, h, EDGE)
    c.rect(0, 0, edge, h, EDGE)
    c.rect(w - edge, 0, w, h, EDGE)
    c.rect(0, band, w, band + edge, EDGE)
    for month in range(1, 12):
        x = round(w * month / 12)
        c.rect(x, band, x + max(1, scale // 2), h, DIVIDER)
    c.save(path)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    frame(os.path.join(OUT, "abundanceBar.png"), 1)
    frame(os.path.join(OUT, "abundanceBar@2x.png"), 2)
    frame(os.path.join(OUT, "abundanceBar@4x.png"), 4)
