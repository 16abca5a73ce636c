#!/usr/bin/env python3
"""Draws the browsing screens' own images into resources/: the region chooser's arrow and
the smart search panel's tab icon, arrows and pattern pictures."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngdraw import Canvas  # noqa: E402

RES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
WHITE = (255, 255, 255, 255)
INK = (40, 40, 40, 255)
LEAF = (70, 110, 60, 255)


def out(relative):
    path = os.path.join(RES, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


def chevron(path, w, h, up, scale=2):
    # White on transparent, so a fill tint gives it any colour.
    c = Canvas(w * scale, h * scale)
    top, bottom = 2 * scale, (h - 2) * scale
    if up:
        top, bottom = bottom, top
    c.line(2 * scale, top, w * scale / 2, bottom, 2.5 * scale, WHITE)
    c.line(w * scale / 2, bottom, (w - 2) * scale, top, 2.5 * scale, WHITE)
    c.save(path)


def filter_icon(path):
    s = 60
    c = Canvas(s, s)
    c.polygon([(6, 8), (54, 8), (34, 32), (34, 52), (26, 46), (26, 32)], WHITE)
    c.save(path)


def frond_pattern(path, kind):
    # One frond shape per pattern number: 127 x 138 like the panel's buttons.
    w, h = 127, 138
    c = Canvas(w, h, (246, 241, 226, 255))
    c.rounded_rect(2, 2, w - 2, h - 2, 10, (232, 226, 206, 255))
    x, y = w / 2, h - 14
    c.line(x, y, x, 16, 4, LEAF)
    for i in range(8):
        ly = y - 12 - i * 13
        size = 44 - i * 5
        if kind == 1:  # simple: leaflets straight out
            c.ellipse(x - size * 0.5, ly, size * 0.5, 5, LEAF)
            c.ellipse(x + size * 0.5, ly, size * 0.5, 5, LEAF)
        elif kind == 2:  # rising leaflets
            c.line(x, ly, x - size, ly - 12, 5, LEAF)
            c.line(x, ly, x + size, ly - 12, 5, LEAF)
        elif kind == 3:  # one-sided
            c.ellipse(x + size * 0.5, ly, size * 0.5, 5, LEAF)
        else:  # divided: leaflets with dots
            c.ellipse(x - size * 0.5, ly, size * 0.5, 4, LEAF)
            c.ellipse(x + size * 0.5, ly, size * 0.5, 4, LEAF)
            c.circle(x - size, ly, 3, INK)
            c.circle(x + size, ly, 3, INK)
    c.save(path)


if __name__ == "__main__":
    chevron(out("essentialImages/arrowDown.png"), 15, 10, up=False)
    chevron(out("taxon-filter/arrow_close.png"), 29, 13, up=False)
    chevron(out("taxon-filter/arrow_open.png"), 29, 13, up=True)
    filter_icon(out("smartSearch/filterPattern.png"))
    for k in range(1, 5):
        frond_pattern(out("smartSearch/pattern%d.png" % k), k)
