#!/usr/bin/env python3
"""Draws the two pictures that ship with the game, in the 16 screen colours on the dialog's
LIGHTGRAY face: data/test1.png, the About dialog's emblem (a key cap with a brush), and
data/test2.png, the leaderboard's banner (a trophy on a ribbon). The Chinese lettering is
taken from GNU Unifont. Standard library only.

usage: makepictures.py [DATADIR [UNIFONT.hex]]"""
import math
import struct
import sys
import zlib

# The screen colours as the program shows them: DAC values * 255 / 63, with its softened greys.
DAC = [(0, 0, 0), (0, 0, 42), (0, 42, 0), (0, 42, 42), (42, 0, 0), (42, 0, 42), (42, 21, 0),
       (48, 48, 48), (32, 32, 32), (21, 21, 63), (21, 63, 21), (21, 63, 63), (63, 21, 21),
       (63, 21, 63), (63, 63, 21), (56, 56, 56)]
PALETTE = [tuple((v * 255 + 31) // 63 for v in c) for c in DAC]
(BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY, DARKGRAY, LIGHTBLUE, LIGHTGREEN,
 LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE) = range(16)


class canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[LIGHTGRAY] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def bar(self, x1, y1, x2, y2, colour):
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                self.put(x, y, colour)

    def line(self, x1, y1, x2, y2, colour):
        dx, dy = abs(x2 - x1), -abs(y2 - y1)
        sx, sy = (1 if x2 > x1 else -1), (1 if y2 > y1 else -1)
        err = dx + dy
        while True:
            self.put(x1, y1, colour)
            if (x1, y1) == (x2, y2):
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x1 += sx
            if e2 <= dx:
                err += dx
                y1 += sy

    def along(self, x1, y1, x2, y2, paint):
        """Paints around the segment (x1, y1)-(x2, y2): paint(t, d) gives the colour, or None,
        of a pixel at t (0 to 1) along it and d pixels to its left (as seen going along)."""
        dx, dy = x2 - x1, y2 - y1
        length = (dx * dx + dy * dy) ** 0.5
        for y in range(self.height):
            for x in range(self.width):
                px, py = x - x1, y - y1
                t = (px * dx + py * dy) / (length * length)
                d = (px * dy - py * dx) / length
                if 0 <= t <= 1:
                    colour = paint(t, d)
                    if colour is not None:
                        self.put(x, y, colour)

    def leaf(self, cx, cy, ux, uy, a, b, colour, light):
        """An ellipse around (cx, cy), a long along (ux, uy) and b across; its upper half,
        which catches the light, in light."""
        norm = math.hypot(ux, uy)
        ux, uy = ux / norm, uy / norm
        for y in range(int(cy - a - 1), int(cy + a + 2)):
            for x in range(int(cx - a - 1), int(cx + a + 2)):
                along = (x - cx) * ux + (y - cy) * uy
                across = (x - cx) * -uy + (y - cy) * ux
                if (along / a) ** 2 + (across / b) ** 2 <= 1:
                    self.put(x, y, light if (y - cy) < -0.3 else colour)

    def sprite(self, x, y, rows, colours):
        """Pixel art: one character per pixel, looked up in colours; '.' leaves the pixel."""
        for dy, row in enumerate(rows):
            for dx, ch in enumerate(row):
                if ch != ".":
                    self.put(x + dx, y + dy, colours[ch])

    def glyph(self, x, y, rows, colour, scale=1, shadow=None):
        """A 16 x 16 glyph, each pixel a scale x scale square, over a shadow one pixel down
        and to the right."""
        for pass_colour, off in ((shadow, 1), (colour, 0)):
            if pass_colour is None:
                continue
            for r, bits in enumerate(rows):
                for c in range(16):
                    if bits & (0x8000 >> c):
                        self.bar(x + c * scale + off, y + r * scale + off,
                                 x + c * scale + off + scale - 1, y + r * scale + off + scale - 1,
                                 pass_colour)

    def png(self):
        raw = b"".join(b"\0" + bytes(row) for row in self.pixels)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 3, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"PLTE", b"".join(bytes(c) for c in PALETTE)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def unifont(path, text):
    """The 16 x 16 glyphs of text's characters, as 16 row bit patterns each."""
    wanted = {f"{ord(ch):04X}" for ch in text}
    found = {}
    with open(path, encoding="ascii") as f:
        for line in f:
            code, _, bits = line.strip().partition(":")
            if code in wanted and len(bits) == 64:
                found[code] = [int(bits[i:i + 4], 16) for i in range(0, 64, 4)]
    return [found[f"{ord(ch):04X}"] for ch in text]


def emblem(font):
    """56 x 50: a key cap bearing 字, with a writing brush leaning on it."""
    c = canvas(56, 50)
    # The key: black outline with cut corners, dark skirt (deeper to the right and below, as
    # seen from the top left), white top face.
    x1, y1, x2, y2 = 1, 11, 45, 49
    c.bar(x1 + 1, y1 + 1, x2 - 1, y2 - 1, DARKGRAY)
    c.line(x1 + 2, y1, x2 - 2, y1, BLACK)
    c.line(x1 + 2, y2, x2 - 2, y2, BLACK)
    c.line(x1, y1 + 2, x1, y2 - 2, BLACK)
    c.line(x2, y1 + 2, x2, y2 - 2, BLACK)
    for cx, cy in ((x1 + 1, y1 + 1), (x2 - 1, y1 + 1), (x1 + 1, y2 - 1), (x2 - 1, y2 - 1)):
        c.put(cx, cy, BLACK)
    c.line(x1 + 2, y1 + 1, x2 - 2, y1 + 1, LIGHTGRAY)  # the lit top and left of the skirt
    c.line(x1 + 1, y1 + 2, x1 + 1, y2 - 2, LIGHTGRAY)
    c.bar(4, 13, 39, 44, WHITE)
    c.line(5, 45, 40, 45, BLACK)  # the face's shadow on the skirt
    c.line(40, 14, 40, 45, BLACK)
    c.glyph(6, 13, font[0], BLACK, scale=2)
    c.glyph(7, 13, font[0], BLACK, scale=2)  # three-pixel strokes, as from a brush
    # The seal in the corner of the face.
    c.bar(33, 38, 37, 42, RED)
    c.put(35, 40, WHITE)

    # The brush, lying from the top right down to its tip on the key's face: bamboo handle
    # with joints, a brass ferrule, a full head of black bristles.
    def brush(t, d):
        if t < 0.46:
            if abs(d) > 2.4:
                return None
            if abs(d) > 1.5 or any(abs(t - j) < 0.02 for j in (0.12, 0.32)):
                return BLACK
            return YELLOW if d < -0.4 else BROWN
        if t < 0.56:
            if abs(d) > 2.9:
                return None
            return BLACK if abs(d) > 2.0 else WHITE if d < -0.7 else YELLOW
        u = (t - 0.56) / 0.44
        width = 4.4 * (1 - u ** 1.6) * (0.75 + u) ** 0.5 + 0.3
        if abs(d) > width:
            return None
        return DARKGRAY if -width + 0.7 < d < -width + 1.8 and u < 0.7 else BLACK

    c.along(55, 0, 33, 25, brush)
    return c


def banner(font):
    """200 x 50: a golden trophy on a red ribbon reading 龙争虎斗 and 独占鳌头."""
    c = canvas(200, 50)
    # The ribbon, its swallow-tail ends folded behind it.
    top, bottom = 24, 45
    mid = (top + 4 + bottom + 3) // 2
    for tip, inner in ((0, 14), (199, 185)):
        way = 1 if inner > tip else -1
        c.bar(min(tip, inner), top + 4, max(tip, inner), bottom + 3, RED)
        for y in range(top + 4, bottom + 4):
            depth = max(0, 8 - abs(y - mid))  # the notch, outlined
            if depth:
                c.line(tip, y, tip + way * (depth - 1), y, LIGHTGRAY)
            c.put(tip + way * depth, y, BLACK)
        c.line(tip, top + 4, inner, top + 4, BLACK)
        c.line(tip, bottom + 3, inner, bottom + 3, BLACK)
    for r in range(3):  # the folds, where a tail turns under the ribbon
        c.line(11 + r, bottom + 1 + r, 14, bottom + 1 + r, BROWN)
        c.line(185, bottom + 1 + r, 188 - r, bottom + 1 + r, BROWN)
    c.bar(10, top, 189, bottom, RED)
    c.line(10, top, 189, top, BLACK)
    c.line(10, bottom, 189, bottom, BLACK)
    c.line(10, top, 10, bottom, BLACK)
    c.line(189, top, 189, bottom, BLACK)
    c.line(11, top + 1, 188, top + 1, LIGHTRED)
    c.line(11, top + 2, 11, bottom - 1, LIGHTRED)
    c.line(11, bottom - 1, 188, bottom - 1, BROWN)
    for i, glyph in enumerate(font[:4]):
        c.glyph(16 + i * 17, top + 3, glyph, YELLOW, shadow=BLACK)
    for i, glyph in enumerate(font[4:8]):
        c.glyph(116 + i * 17, top + 3, glyph, YELLOW, shadow=BLACK)

    # The trophy, standing in front of the ribbon's middle.
    colours = {"K": BLACK, "Y": YELLOW, "B": BROWN, "W": WHITE, "R": RED, "L": LIGHTRED,
               "D": DARKGRAY}
    c.sprite(83, 1, [
        "...KKKKKKKKKKKKKKKKKKKKKKKKKKK...",
        "...KWWYYYYYYYYYYYYYYYYYYYYYBBK...",
        "KKKKWYYYYYYYYYYYYYYYYYYYYYYBBKKKK",
        "KYYKWYYYYYYYYYYYKYYYYYYYYYYBBKYBK",
        "KY.KWYYYYYYYYYYKRKYYYYYYYYYBBK.BK",
        "KY.KWYYYYYYYYYYKRKYYYYYYYYYBBK.BK",
        "KY.KWYYYYYYYKKKRRRKKKYYYYYYBBK.BK",
        "KY.KWYYYYYYYKRRRLRRRKYYYYYYBBK.BK",
        "KY..KWYYYYYYYKRRRRRKYYYYYYBBK..BK",
        ".KY.KWYYYYYYYYKRRRKYYYYYYYBBK.BK.",
        ".KY.KWYYYYYYYKRRKRRKYYYYYYBBK.BK.",
        "..KYKKWYYYYYYKRKYKRKYYYYYBBKKBK..",
        "...KYKWYYYYYYKKYYYKKYYYYYBBKBK...",
        "....KKKWYYYYYYYYYYYYYYYYBBKKK....",
        "......KKWYYYYYYYYYYYYYYBBKK......",
        ".......KKWYYYYYYYYYYYYBBKK.......",
        "........KKWWYYYYYYYYYBBKK........",
        ".........KKKWYYYYYYBBKKK.........",
        "...........KKKYYYBBKK............",
        ".............KWYYBK..............",
        ".............KWYYBK..............",
        "............KWYYYYBK.............",
        "...........KKKKKKKKKK............",
        ".............KWYYBK..............",
        ".............KWYYBK..............",
        "...........KKWYYYYBBK............",
        ".........KKKKKKKKKKKKKK..........",
        ".........KDDDDDDDDDDDDK..........",
        ".........KDKKKKKKKKKKDK..........",
        ".........KDKYYYYYYYYKDK..........",
        ".........KDKYBBBBBBYKDK..........",
        ".........KDKYYYYYYYYKDK..........",
        ".........KDKKKKKKKKKKDK..........",
        ".........KDDDDDDDDDDDDK..........",
        "........KKKKKKKKKKKKKKKK.........",
        "........KDDDDDDDDDDDDDDK.........",
        "........KDDDDDDDDDDDDDDK.........",
        "........KKKKKKKKKKKKKKKK.........",
    ], colours)
    # Laurel branches curving up either side of the cup, leaves in pairs along them.
    for side in (-1, 1):
        def at(degrees, out=0.0, up=0.0):
            """A point near the left branch's arc, out from its centre and up along it, with
            the outward and upward directions there; mirrored for the right branch."""
            a = math.radians(degrees)
            n, t = (math.cos(a), math.sin(a)), (-math.sin(a), math.cos(a))
            x = 27 * n[0] + out * n[0] + up * t[0]
            y = 13 + 27 * n[1] + out * n[1] + up * t[1]
            return 99 + side * x, y, (side * n[0], n[1]), (side * t[0], t[1])

        for step in range(117):
            x, y, _, _ = at(152 + step / 2)
            c.put(round(x), round(y), GREEN)
        for k in range(7):
            for out, size in ((2.2, 2.6), (-2.0, 2.2)):
                x, y, n, t = at(156 + 9 * k, out, 2.0)
                way = 1 if out > 0 else -1
                c.leaf(x, y, way * n[0] + t[0], way * n[1] + t[1], size, 1.1, GREEN, LIGHTGREEN)
        x, y, _, t = at(213, 0, 1.5)
        c.leaf(x, y, t[0], t[1], 2.4, 1.1, GREEN, LIGHTGREEN)
    for x, y in ((60, 6), (140, 8), (30, 12), (170, 5)):
        c.put(x, y, WHITE)
        c.put(x - 1, y, YELLOW)
        c.put(x + 1, y, YELLOW)
        c.put(x, y - 1, YELLOW)
        c.put(x, y + 1, YELLOW)
    return c


if __name__ == "__main__":
    datadir = sys.argv[1] if len(sys.argv) > 1 else "data"
    fontpath = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/unifont/unifont.hex"
    font = unifont(fontpath, "字龙争虎斗独占鳌头")
    with open(f"{datadir}/test1.png", "wb") as f:
        f.write(emblem(font[:1]).png())
    with open(f"{datadir}/test2.png", "wb") as f:
        f.write(banner(font[1:]).png())
