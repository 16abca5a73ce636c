#!/usr/bin/env python3
"""Draws the update screen's images: the app icon (resources/Icon-1024.png) and the
loading bird of its waiting animation (resources/essentialImages/loadingBird.png, with
@2x and @4x variants). The bird is light so that a multiplied grey tint marks it."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngdraw import Canvas  # noqa: E402

RES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")

GREEN = (41, 115, 77, 255)
CREAM = (246, 241, 226, 255)
BIRD = (140, 200, 160, 255)


def icon(path, size=600):
    k = size / 600.0
    c = Canvas(size, size, (0, 0, 0, 0))
    c.rounded_rect(0, 0, size, size, 110 * k, GREEN)
    c.circle(300 * k, 300 * k, 220 * k, CREAM)
    # A fern frond: a curved stem with leaflets shrinking towards the tip.
    c.line(300 * k, 500 * k, 300 * k, 130 * k, 12 * k, GREEN)
    for i in range(10):
        y = 470 * k - i * 34 * k
        r = (95 - i * 8) * k
        c.ellipse(300 * k - r * 0.6, y, r * 0.6, 11 * k, GREEN)
        c.ellipse(300 * k + r * 0.6, y, r * 0.6, 11 * k, GREEN)
    c.save(path)


def bird(path, scale):
    s = 20 * scale
    c = Canvas(s, s)
    k = float(scale)
    c.ellipse(10 * k, 11.5 * k, 6.5 * k, 4.5 * k, BIRD)             # body
    c.circle(15 * k, 7.5 * k, 3.2 * k, BIRD)                       # head
    c.polygon([(17.5 * k, 6.5 * k), (20 * k, 7.6 * k), (17.5 * k, 8.6 * k)], BIRD)  # beak
    c.polygon([(4.5 * k, 10 * k), (0.5 * k, 7 * k), (1.5 * k, 13 * k)], BIRD)       # tail
    c.polygon([(7 * k, 10 * k), (12 * k, 3 * k), (13 * k, 10.5 * k)], BIRD)         # wing
    c.save(path)


if __name__ == "__main__":
    icon(os.path.join(RES, "Icon-1024.png"))
    out = os.path.join(RES, "essentialImages")
    os.makedirs(out, exist_ok=True)
    bird(os.path.join(out, "loadingBird.png"), 1)
    bird(os.path.join(out, "loadingBird@2x.png"), 2)
    bird(os.path.join(out, "loadingBird@4x.png"), 4)
