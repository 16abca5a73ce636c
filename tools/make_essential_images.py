#!/usr/bin/env python3
"""Draws the app's own images: resources/essentialImages (cover, share image, map marker,
directions icon, settings row arrow) and the sounds tab's play and pause icons."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngdraw import Canvas  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "essentialImages")


def frond(c, x, y, scale, color):
    # A stem with leaflets that shrink towards the tip.
    c.line(x, y, x, y - 150 * scale, 4 * scale, color)
    for i in range(9):
        ly = y - 14 * scale - i * 15 * scale
        size = (40 - i * 4) * scale
        c.ellipse(x - size * 0.6, ly, size * 0.6, 5 * scale, color)
        c.ellipse(x + size * 0.6, ly, size * 0.6, 5 * scale, color)


def cover(path):
    w, h = 367, 343  # the cover's 1834:1716 shape at a fifth
    c = Canvas(w, h, (246, 241, 226, 255))
    c.rect(12, 12, w - 12, h - 12, (109, 126, 71, 255))
    c.rect(18, 18, w - 18, h - 18, (246, 241, 226, 255))
    frond(c, w * 0.5, h - 40, 1.6, (70, 110, 60, 255))
    frond(c, w * 0.3, h - 40, 1.1, (109, 126, 71, 255))
    frond(c, w * 0.7, h - 40, 1.2, (90, 120, 70, 255))
    c.save(path)


def share(path):
    c = Canvas(240, 240, (41, 115, 77, 255))
    c.circle(120, 120, 90, (246, 241, 226, 255))
    frond(c, 120, 200, 1.0, (41, 115, 77, 255))
    c.save(path)


def play_icon(path):
    c = Canvas(40, 40)
    c.polygon([(10, 6), (34, 20), (10, 34)], (40, 40, 40, 255))
    c.save(path)


def pause_icon(path):
    c = Canvas(40, 40)
    c.rect(9, 6, 17, 34, (40, 40, 40, 255))
    c.rect(23, 6, 31, 34, (40, 40, 40, 255))
    c.save(path)


def marker(path):
    c = Canvas(24, 24)
    c.circle(12, 12, 11, (255, 255, 255, 255))
    c.circle(12, 12, 9, (210, 30, 30, 255))
    c.save(path)


def directions(path):
    # A white turn arrow; the app tints it with the edition colour.
    c = Canvas(92, 92)
    white = (255, 255, 255, 255)
    c.rounded_rect(4, 4, 88, 88, 14, white)
    arrow = (60, 60, 60, 255)
    c.line(34, 70, 34, 44, 9, arrow)
    c.line(34, 44, 58, 44, 9, arrow)
    c.polygon([(56, 30), (74, 44), (56, 58)], arrow)
    c.save(path)


def arrow(path):
    # The settings rows' chevron, 8 x 12 points drawn at four times that.
    c = Canvas(32, 48)
    grey = (170, 170, 175, 255)
    c.line(8, 6, 24, 24, 4, grey)
    c.line(24, 24, 8, 42, 4, grey)
    c.save(path)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    cover(os.path.join(OUT, "cover.png"))
    share(os.path.join(OUT, "share.png"))
    marker(os.path.join(OUT, "circle_red_small.png"))
    directions(os.path.join(OUT, "directionsIcon_white.png"))
    arrow(os.path.join(OUT, "arrow.png"))
    assets = os.path.join(OUT, "..", "Brantis-Images.xcassets")
    for name, draw in (("controls_play", play_icon), ("controls_pause", pause_icon)):
        folder = os.path.join(assets, name + ".imageset")
        os.makedirs(folder, exist_ok=True)
        draw(os.path.join(folder, name + ".png"))
