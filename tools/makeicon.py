#!/usr/bin/env python3
"""Makes the desktop icon, data/velmorin.png: the title-bar logo on the blue title colour,
scaled 4x to 64 x 64. Standard library only."""
import struct
import sys
import zlib

# The logo's four 8 x 16 cells: (x offset, colour, rows), painted in this order.
CELLS = [
    (0, "green", "92 AA 91 00 00 00 00 00 00 00 00 80 00 C0 00 00"),
    (0, "red", "00 00 00 00 78 FD FF FF FF FE 7F 00 3F 00 0F 03"),
    (8, "green", "B0 A1 33 06 0C 18 00 00 00 00 00 0F 00 1F 00 00"),
    (8, "red", "00 00 00 00 F0 E0 DC BC 7C FC F8 00 E0 00 C0 00"),
]
RGB = {"blue": (0, 0, 170), "green": (85, 255, 85), "red": (255, 85, 85)}
SCALE = 4


def logo():
    pixels = [[RGB["blue"]] * 16 for _ in range(16)]
    for dx, colour, rows in CELLS:
        for y, byte in enumerate(int(b, 16) for b in rows.split()):
            for bit in range(8):
                if byte & (0x80 >> bit):
                    pixels[y][dx + bit] = RGB[colour]
    return pixels


def png(pixels):
    raw = b""
    for row in pixels:
        line = b"".join(bytes(p) * SCALE for p in row)
        raw += (b"\0" + line) * SCALE
    size = 16 * SCALE

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "data/velmorin.png"
    with open(out, "wb") as f:
        f.write(png(logo()))
