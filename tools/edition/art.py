"""Drawn art of the sample edition: every picture is built from simple shapes."""
import math

from pngdraw import Canvas

PAPER = (250, 248, 240, 255)


def palette(seed):
    """A plant colour and an accent colour picked from the seed."""
    greens = [(46, 110, 64), (78, 128, 52), (30, 94, 88), (98, 118, 40), (60, 100, 110), (120, 96, 44),
              (84, 60, 110), (40, 120, 100)]
    accents = [(196, 120, 40), (170, 60, 50), (220, 190, 70), (120, 80, 160), (60, 140, 200), (200, 90, 130)]
    g = greens[seed % len(greens)]
    a = accents[(seed // 3) % len(accents)]
    return g + (255,), a + (255,)


def frond(c, x, y, length, angle, width, color, leaflets=9, curl=0.0):
    """A stem from (x, y) at angle (radians from straight up) with paired leaflets."""
    points = []
    for i in range(leaflets + 1):
        t = i / float(leaflets)
        a = angle + curl * t
        points.append((x + math.sin(a) * length * t, y - math.cos(a) * length * t))
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        c.line(x0, y0, x1, y1, max(1.0, width * 0.25), color)
    for i, (px, py) in enumerate(points[1:-1], start=1):
        size = width * (1.0 - i / float(leaflets + 1))
        a = angle + curl * i / float(leaflets)
        ux, uy = math.sin(a), -math.cos(a)  # along the stem, towards the tip
        for side in (-1, 1):
            dx, dy = math.cos(a) * side, math.sin(a) * side  # across the stem
            # A lens-shaped leaflet that points a little towards the tip.
            tipx, tipy = px + (dx * 0.9 + ux * 0.45) * size, py + (dy * 0.9 + uy * 0.45) * size
            midx, midy = (px + tipx) / 2, (py + tipy) / 2
            w = size * 0.22
            c.polygon([(px, py), (midx + ux * w, midy + uy * w), (tipx, tipy), (midx - ux * w, midy - uy * w)],
                      color)


def plant(c, cx, base, height, seed, scale=1.0):
    green, accent = palette(seed)
    kind = seed % 5
    count = 3 + seed % 4
    for k in range(count):
        spread = (k - (count - 1) / 2.0) * (0.22 + 0.05 * (seed % 3))
        length = height * (0.75 + 0.25 * ((k * 7 + seed) % 5) / 4.0)
        curl = [0.0, 0.35, -0.25, 0.15, 0.5][kind] * (1 if k % 2 else -1)
        frond(c, cx, base, length, spread, 30 * scale + (seed % 4) * 3 * scale, green, 7 + seed % 5, curl)
    if kind in (1, 4):  # lanterns and fertile tips
        for k in range(2 + seed % 3):
            c.ellipse(cx + (k - 1) * 18 * scale, base - height * 0.95, 6 * scale, 9 * scale, accent)
    if kind == 3:  # a ring of scales at the base
        for k in range(7):
            a = k / 7.0 * math.pi
            c.circle(cx + math.cos(a) * 12 * scale, base - math.sin(a) * 4 * scale, 3 * scale, accent)
    c.ellipse(cx, base + 2 * scale, 26 * scale, 5 * scale, (110, 90, 60, 255))


def thumbnail(seed):
    c = Canvas(60, 60, PAPER)
    plant(c, 30, 54, 46, seed, 0.35)
    return c


def illustration(seed, variant):
    c = Canvas(320, 240, PAPER)
    c.rect(0, 200, 320, 240, (232, 226, 208, 255))
    plant(c, 160, 206, 170 - variant * 12, seed + variant * 11, 1.0)
    # A detail inset: one leaflet with its sori.
    green, accent = palette(seed)
    c.circle(268, 52, 38, (255, 255, 255, 255))
    c.ellipse(268, 52, 30, 11, green)
    for k in range(5):
        c.circle(248 + k * 10, 52, 2.6, accent)
    return c


def photo(seed, index):
    """A 'field photo': a soft background of stones and moss behind the plant."""
    c = Canvas(320, 240, (96, 112, 88, 255))
    for k in range(14):
        x = (seed * 37 + k * 53) % 320
        y = (seed * 17 + k * 29) % 240
        shade = 70 + (k * 13 + seed) % 60
        c.ellipse(x, y, 30 + k % 4 * 8, 16 + k % 3 * 6, (shade, shade + 10, shade - 8, 255))
    c.rect(0, 190, 320, 240, (72, 86, 60, 255))
    plant(c, 150 + index * 20, 212, 160, seed + index * 5, 0.95)
    return c


def range_map(seed, regions):
    """A 200 x 200 map: land, a coast, the guide's regions and the species' range shaded."""
    c = Canvas(200, 200, (188, 214, 232, 255))
    c.polygon([(0, 0), (150, 0), (168, 40), (150, 90), (176, 130), (160, 200), (0, 200)], (236, 232, 214, 255))
    c.line(30, 20, 120, 180, 2, (150, 180, 210, 255))
    green, _ = palette(seed)
    cx = 40 + (seed * 29) % 90
    cy = 40 + (seed * 47) % 110
    pts = []
    for k in range(9):
        a = k / 9.0 * 2 * math.pi
        r = 22 + (seed * (k + 3)) % 24
        pts.append((cx + math.cos(a) * r, cy + math.sin(a) * r))
    c.polygon(pts, green[:3] + (150,))
    for (x, y) in regions:
        c.circle(x, y, 3, (60, 60, 60, 255))
    return c


def tutorial_slide(n):
    """Slide n of the tutorial: a phone with a gesture drawn over it."""
    c = Canvas(320, 350, (255, 255, 255, 255))
    c.rounded_rect(95, 20, 225, 300, 16, (40, 46, 52, 255))
    c.rect(103, 44, 217, 276, (246, 241, 226, 255))
    green = (41, 115, 77, 255)
    if n == 1:  # the species list
        for k in range(6):
            c.rect(108, 52 + k * 37, 136, 80 + k * 37, green)
            c.rect(142, 58 + k * 37, 206, 64 + k * 37, (80, 80, 80, 255))
            c.rect(142, 70 + k * 37, 190, 74 + k * 37, (150, 150, 150, 255))
    elif n == 2:  # tap a species
        plant(c, 160, 240, 150, 7, 0.7)
        c.circle(200, 120, 14, (230, 120, 40, 200))
    elif n == 3:  # swipe between species
        plant(c, 160, 240, 150, 12, 0.7)
        c.line(190, 160, 120, 160, 6, (230, 120, 40, 255))
        c.polygon([(112, 160), (128, 148), (128, 172)], (230, 120, 40, 255))
    elif n == 4:  # the region filter
        c.polygon([(110, 90), (200, 70), (210, 200), (130, 240)], (220, 230, 210, 255))
        for (x, y) in ((140, 120), (180, 150), (160, 200)):
            c.circle(x, y, 7, green)
    else:  # report a sighting
        c.circle(160, 150, 50, green)
        c.rect(154, 120, 166, 180, (255, 255, 255, 255))
        c.rect(130, 144, 190, 156, (255, 255, 255, 255))
    return c
