#!/usr/bin/env python3
"""Draws the images of the banners, tab bars, search bar and species list.

Icons that the app tints with the edition colour are drawn white, so the tint gives the
colour; tab icons are drawn grey (idle) and dark (selected), the details of the selected
ones cut out, since the selection overlay paints the whole shape in one colour. Everything
is drawn at four times its size in points, so it stays sharp on dense screens.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngdraw import Canvas as BaseCanvas  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
ESSENTIAL = os.path.join(ROOT, "essentialImages")
ASSETS = os.path.join(ROOT, "Brantis-Images.xcassets")

K = 4  # pixels per point
WHITE = (255, 255, 255, 255)
PRESSED = (255, 255, 255, 150)
IDLE_GREY = (150, 150, 150, 255)
DARK = (60, 60, 60, 255)
CLEAR = (0, 0, 0, 0)


class Canvas(BaseCanvas):
    """A canvas on which shapes drawn in CLEAR cut holes (they erase what lies below)."""

    def _blend(self, x, y, color, coverage=1.0):
        if tuple(color) == CLEAR:
            if 0 <= x < self.width and 0 <= y < self.height:
                dst = self.px[y * self.width + x]
                dst[3] = int(round(dst[3] * (1 - coverage)))
            return
        BaseCanvas._blend(self, x, y, color, coverage)


def save(canvas, folder, name):
    path = os.path.join(folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    canvas.save(path)


def ring(c, cx, cy, r, width, color, ry=None):
    ry = r if ry is None else ry
    steps = 48
    for i in range(steps):
        a0 = 2 * math.pi * i / steps
        a1 = 2 * math.pi * (i + 1) / steps
        c.line(cx + r * math.cos(a0), cy + ry * math.sin(a0), cx + r * math.cos(a1), cy + ry * math.sin(a1),
               width, color)


def chevron_left(c, cx, cy, size, width, color):
    c.line(cx + size * 0.5, cy - size, cx - size * 0.5, cy, width, color)
    c.line(cx - size * 0.5, cy, cx + size * 0.5, cy + size, width, color)


def magnifier(c, cx, cy, s, color):
    ring(c, cx - s * 0.12, cy - s * 0.12, s * 0.3, s * 0.1, color)
    c.line(cx + s * 0.1, cy + s * 0.1, cx + s * 0.42, cy + s * 0.42, s * 0.12, color)


def funnel(c, s, color):
    c.polygon([(s * 0.1, s * 0.15), (s * 0.9, s * 0.15), (s * 0.58, s * 0.55), (s * 0.58, s * 0.88),
               (s * 0.42, s * 0.78), (s * 0.42, s * 0.55)], color)


def globe(c, cx, cy, r, width, color):
    ring(c, cx, cy, r, width, color)
    c.line(cx - r, cy, cx + r, cy, width * 0.8, color)
    for f in (0.45, 0.9):
        c.line(cx - r * math.sqrt(1 - f * f) * 0.98, cy - r * f * 0.55, cx + r * math.sqrt(1 - f * f) * 0.98,
               cy - r * f * 0.55, width * 0.6, color)
        c.line(cx - r * math.sqrt(1 - f * f) * 0.98, cy + r * f * 0.55, cx + r * math.sqrt(1 - f * f) * 0.98,
               cy + r * f * 0.55, width * 0.6, color)
    ring(c, cx, cy, r * 0.45, width * 0.8, color, ry=r)


def plus(c, s, width, color):
    c.line(s / 2, s * 0.12, s / 2, s * 0.88, width, color)
    c.line(s * 0.12, s / 2, s * 0.88, s / 2, width, color)


def checkmark(c, s, width, color):
    c.line(s * 0.15, s * 0.55, s * 0.4, s * 0.8, width, color)
    c.line(s * 0.4, s * 0.8, s * 0.88, s * 0.22, width, color)


def essential_images():
    # Back button: the banner draws it faintly; the pressed image is the same chevron, darker.
    for name, alpha in (("backButtonOver.png", 255), ("backButton.png", 200)):
        c = Canvas(42 * K, 22 * K, CLEAR)
        chevron_left(c, 12 * K, 11 * K, 7 * K, 2.6 * K, (0, 0, 0, alpha))
        save(c, ESSENTIAL, name)
    for name, color in (("search.png", WHITE), ("searchOver.png", PRESSED)):
        c = Canvas(16 * K, 16 * K, CLEAR)
        magnifier(c, 8 * K, 8 * K, 16 * K, color)
        save(c, ESSENTIAL, name)
    for name, color in (("filter.png", WHITE), ("filterOver.png", PRESSED)):
        c = Canvas(16 * K, 16 * K, CLEAR)
        funnel(c, 16 * K, color)
        save(c, ESSENTIAL, name)
    for name, color in (("info.png", WHITE), ("infoOver.png", PRESSED)):
        s = 20 * K
        c = Canvas(s, s, CLEAR)
        ring(c, s / 2, s / 2, s * 0.42, s * 0.08, color)
        c.circle(s / 2, s * 0.3, s * 0.06, color)
        c.line(s / 2, s * 0.43, s / 2, s * 0.75, s * 0.1, color)
        save(c, ESSENTIAL, name)
    c = Canvas(20 * K, 20 * K, CLEAR)
    s = 20 * K
    c.polygon([(s * 0.5, s * 0.1), (s * 0.92, s * 0.48), (s * 0.08, s * 0.48)], (80, 80, 80, 255))
    c.rect(s * 0.2, s * 0.46, s * 0.8, s * 0.9, (80, 80, 80, 255))
    c.rect(s * 0.42, s * 0.62, s * 0.58, s * 0.9, CLEAR)
    save(c, ESSENTIAL, "home.png")
    c = Canvas(20 * K, 20 * K, CLEAR)
    globe(c, 10 * K, 10 * K, 8.5 * K, 1.4 * K, WHITE)
    save(c, ESSENTIAL, "globe.png")

    # The search row of the lists and the editing bar over the banner band.
    bar = Canvas(320 * 2, 40 * 2, (201, 201, 206, 255))
    bar.rounded_rect(8 * 2, 7 * 2, 312 * 2, 33 * 2, 6 * 2, WHITE)
    magnifier(bar, 50 * 2, 20 * 2, 14 * 2, (160, 160, 165, 255))
    save(bar, ESSENTIAL, "searchBar3.png")
    editing = Canvas(320 * 2, 40 * 2, (201, 201, 206, 255))
    editing.rounded_rect(8 * 2, 8 * 2, 258 * 2, 38 * 2, 6 * 2, WHITE)
    magnifier(editing, 21 * 2, 23 * 2, 12 * 2, (160, 160, 165, 255))
    save(editing, ESSENTIAL, "searchBarEditing.png")

    # Scroll bar sheet: top cap, middle, bottom cap, 20 × 20 pixels each, one above the other.
    sheet = Canvas(20, 60, CLEAR)
    grey = (0, 0, 0, 110)
    sheet.rounded_rect(7, 6, 13, 26, 3, grey)
    sheet.rect(7, 20, 13, 40, grey)
    sheet.rounded_rect(7, 34, 13, 54, 3, grey)
    sheet.rect(0, 0, 20, 6, CLEAR)
    sheet.rect(0, 54, 20, 60, CLEAR)
    save(sheet, ESSENTIAL, "scrollBar.png")

    # Placeholder of a species without a thumbnail.
    w, h = 70 * K, 65 * K
    c = Canvas(w, h, (232, 236, 228, 255))
    stem = (150, 170, 140, 255)
    c.line(w * 0.5, h * 0.85, w * 0.5, h * 0.2, 2 * K, stem)
    for i in range(6):
        y = h * 0.78 - i * h * 0.1
        size = (14 - i * 2) * K
        c.ellipse(w * 0.5 - size * 0.6, y, size * 0.6, 2 * K, stem)
        c.ellipse(w * 0.5 + size * 0.6, y, size * 0.6, 2 * K, stem)
    save(c, ESSENTIAL, "noPhotoquillfern.png")


def tab_icon(draw, selected):
    s = 25 * K
    c = Canvas(s, s, CLEAR)
    draw(c, s, DARK if selected else IDLE_GREY, selected)
    return c


def draw_notepad(c, s, color, filled):
    c.rounded_rect(s * 0.2, s * 0.1, s * 0.8, s * 0.9, s * 0.06, color)
    if not filled:
        c.rounded_rect(s * 0.26, s * 0.16, s * 0.74, s * 0.84, s * 0.04, CLEAR)
    for i in range(4):
        y = s * (0.32 + 0.14 * i)
        c.line(s * 0.32, y, s * 0.68, y, s * 0.05, CLEAR if filled else color)


def draw_bird_list(c, s, color, filled):
    for i in range(3):
        y = s * (0.25 + 0.25 * i)
        c.circle(s * 0.18, y, s * 0.07, color)
        c.line(s * 0.34, y, s * 0.88, y, s * (0.09 if filled else 0.06), color)


def draw_lifelist(c, s, color, filled):
    c.rounded_rect(s * 0.15, s * 0.15, s * 0.85, s * 0.85, s * 0.1, color)
    if not filled:
        c.rounded_rect(s * 0.21, s * 0.21, s * 0.79, s * 0.79, s * 0.07, CLEAR)
    checkmark(c, s, s * 0.08, CLEAR if filled else color)


def draw_cog(c, s, color, filled):
    cx = cy = s / 2
    for i in range(8):
        a = 2 * math.pi * i / 8
        c.line(cx + s * 0.2 * math.cos(a), cy + s * 0.2 * math.sin(a), cx + s * 0.42 * math.cos(a),
               cy + s * 0.42 * math.sin(a), s * 0.12, color)
    c.circle(cx, cy, s * 0.3, color)
    c.circle(cx, cy, s * (0.1 if filled else 0.18), CLEAR)


def draw_plus(c, s, color, filled):
    if filled:
        c.circle(s / 2, s / 2, s * 0.45, color)
        plus(c, s, s * 0.09, CLEAR)
    else:
        ring(c, s / 2, s / 2, s * 0.42, s * 0.06, color)
        plus(c, s, s * 0.07, color)


def draw_illustrations(c, s, color, filled):
    c.rounded_rect(s * 0.1, s * 0.2, s * 0.9, s * 0.8, s * 0.05, color)
    if not filled:
        c.rect(s * 0.16, s * 0.26, s * 0.84, s * 0.74, CLEAR)
    c.polygon([(s * 0.2, s * 0.7), (s * 0.45, s * 0.4), (s * 0.6, s * 0.58), (s * 0.7, s * 0.48),
               (s * 0.8, s * 0.7)], CLEAR if filled else color)


def draw_photos(c, s, color, filled):
    c.rounded_rect(s * 0.08, s * 0.28, s * 0.92, s * 0.82, s * 0.06, color)
    c.rect(s * 0.3, s * 0.18, s * 0.55, s * 0.3, color)
    ring(c, s / 2, s * 0.55, s * 0.16, s * 0.06, CLEAR)
    if not filled:
        c.circle(s / 2, s * 0.55, s * 0.1, CLEAR)


def draw_text(c, s, color, filled):
    c.rounded_rect(s * 0.18, s * 0.08, s * 0.82, s * 0.92, s * 0.05, color)
    ink = CLEAR
    if not filled:
        c.rounded_rect(s * 0.24, s * 0.14, s * 0.76, s * 0.86, s * 0.03, CLEAR)
        ink = color
    for i in range(5):
        y = s * (0.26 + 0.12 * i)
        c.line(s * 0.3, y, s * (0.7 if i < 4 else 0.55), y, s * 0.045, ink)


def draw_globe(c, s, color, filled):
    if filled:
        c.circle(s / 2, s / 2, s * 0.42, color)
        globe(c, s / 2, s / 2, s * 0.36, s * 0.05, CLEAR)
    else:
        globe(c, s / 2, s / 2, s * 0.4, s * 0.06, color)


def draw_volume(c, s, color, filled):
    c.polygon([(s * 0.12, s * 0.38), (s * 0.3, s * 0.38), (s * 0.5, s * 0.18), (s * 0.5, s * 0.82),
               (s * 0.3, s * 0.62), (s * 0.12, s * 0.62)], color)
    for r in (0.2, 0.32):
        for i in range(8):
            a0 = -0.8 + 1.6 * i / 8
            a1 = -0.8 + 1.6 * (i + 1) / 8
            c.line(s * 0.5 + s * r * math.cos(a0), s / 2 + s * r * math.sin(a0), s * 0.5 + s * r * math.cos(a1),
                   s / 2 + s * r * math.sin(a1), s * (0.07 if filled else 0.05), color)


TAB_ICONS = [
    (draw_notepad, "notepad.imageset/notepad.png", "notepad-selected.imageset/notepad.png"),
    (draw_bird_list, "bird-list.imageset/bird-list.png", "bird-list-selected.imageset/bird-list-selected.png"),
    (draw_lifelist, "lifelist.imageset/lifelist.png", "lifelist-selected.imageset/lifelist-selected.png"),
    (draw_cog, "settings-cog.imageset/cog.png", "settings-cog-selected.imageset/cog-selected.png"),
    (draw_plus, "plus/plus.png", "plus/plusSelected.png"),
    (draw_illustrations, "illustrations.imageset/illustrations.png",
     "illustrations-selected.imageset/pic_fields_album.png"),
    (draw_photos, "photos.imageset/photos.png", "photos-selected.imageset/photos-selected.png"),
    (draw_text, "species-text.imageset/species-text.png", "species-text-selected.imageset/species-text-selected.png"),
    (draw_globe, "globe.imageset/globe.png", "globe-selected.imageset/globe.png"),
    (draw_volume, "vol_loud.imageset/vol_loud.png", "vol_loud-selected.imageset/vol_loud.png"),
]


def asset_images():
    for draw, idle, selected in TAB_ICONS:
        save(tab_icon(draw, False), ASSETS, idle)
        save(tab_icon(draw, True), ASSETS, selected)
    # Banner icons, tinted by the app.
    s = 16 * K
    c = Canvas(s, s, CLEAR)
    plus(c, s, s * 0.13, WHITE)
    save(c, ASSETS, "plus.png")
    # The seen mark: drawn untinted on the white list rows and tinted on the banner, so a pale
    # disc with a dark check reads well both ways.
    c = Canvas(25 * K, 25 * K, CLEAR)
    s = 25 * K
    c.circle(s / 2, s / 2, s * 0.46, (228, 236, 228, 255))
    checkmark(c, s, s * 0.11, (41, 115, 77, 255))
    save(c, ASSETS, "checkmark-list.imageset/checkmark-list.png")


if __name__ == "__main__":
    essential_images()
    asset_images()
