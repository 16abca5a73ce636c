#!/usr/bin/env python3
"""Draws the images of the sighting screens into resources/: the spinner sheet, outcome marks,
the photo placeholder, the map button, the crop mask and the login's close button."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngdraw import Canvas  # noqa: E402

RES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
ESS = os.path.join(RES, "essentialImages")
WHITE = (255, 255, 255, 255)


def loading_frames(path):
    # 30 frames of 200 x 200 on a 1000 x 1200 sheet: twelve dots, one bright dot turning.
    c = Canvas(1000, 1200)
    for f in range(30):
        ox, oy = (f % 5) * 200, (f // 5) * 200
        for i in range(12):
            a = 2 * math.pi * i / 12
            lit = (i - f * 12 / 30) % 12
            alpha = int(255 * max(0.25, 1 - lit / 12))
            c.circle(ox + 100 + 60 * math.sin(a), oy + 100 - 60 * math.cos(a), 11, (255, 255, 255, alpha))
    c.save(path)


def checkmark(path):
    c = Canvas(100, 100)
    c.line(20, 52, 42, 74, 12, (90, 200, 110, 255))
    c.line(42, 74, 82, 28, 12, (90, 200, 110, 255))
    c.save(path)


def cross(path):
    c = Canvas(100, 100)
    c.line(24, 24, 76, 76, 12, (230, 80, 70, 255))
    c.line(76, 24, 24, 76, 12, (230, 80, 70, 255))
    c.save(path)


def submit_image(path):
    c = Canvas(200, 200, (235, 235, 235, 255))
    c.rect(0, 0, 200, 4, (200, 200, 200, 255))
    c.rect(0, 196, 200, 200, (200, 200, 200, 255))
    c.rect(0, 0, 4, 200, (200, 200, 200, 255))
    c.rect(196, 0, 200, 200, (200, 200, 200, 255))
    c.rect(92, 60, 108, 140, (160, 160, 160, 255))
    c.rect(60, 92, 140, 108, (160, 160, 160, 255))
    c.save(path)


def location_pin(path):
    # Drawn white: the screens tint it with the edition colour.
    c = Canvas(60, 60)
    c.circle(30, 24, 16, WHITE)
    c.polygon([(16, 30), (44, 30), (30, 56)], WHITE)
    for y in range(60):
        for x in range(60):
            if (x - 30) ** 2 + (y - 24) ** 2 <= 36:
                c.px[y * 60 + x] = [0, 0, 0, 0]
    c.save(path)


def crop_mask(path):
    # Twice as tall as wide, so the clear window (0.893333 by 0.446667 of it) is square.
    w, h = 300, 600
    c = Canvas(w, h, (0, 0, 0, 255))
    bw, bh = round(0.893333 * w), round(0.446667 * h)
    x0, y0 = (w - bw) // 2, (h - bh) // 2
    for y in range(y0, y0 + bh):
        for x in range(x0, x0 + bw):
            c.px[y * w + x] = [0, 0, 0, 0]
    c.save(path)


def close_dialog(path):
    c = Canvas(45, 45)
    c.circle(22.5, 22.5, 22, (255, 255, 255, 255))
    c.line(14, 14, 31, 31, 4, (110, 110, 110, 255))
    c.line(31, 14, 14, 31, 4, (110, 110, 110, 255))
    c.save(path)


if __name__ == "__main__":
    loading_frames(os.path.join(ESS, "loadingFrames.png"))
    checkmark(os.path.join(ESS, "checkmark.png"))
    cross(os.path.join(ESS, "x.png"))
    submit_image(os.path.join(ESS, "submitImage.png"))
    location_pin(os.path.join(ESS, "checklist-location.png"))
    crop_mask(os.path.join(ESS, "cropMask.png"))
    folder = os.path.join(RES, "Brantis-Images.xcassets", "close-dialog.imageset")
    os.makedirs(folder, exist_ok=True)
    close_dialog(os.path.join(folder, "close-dialog.png"))
