"""Reads what the desktop tests look for in a window grabbed with xwd: the ASCII text drawn in
the BIOS font (read back against GNU Unifont's glyphs, from which that font is made), the
leaderboard's three rows and the side panel's clock; the records file's table; a PNG of the
grab for a person to look at.

usage: screentext.py UNIFONT GRAB.xwd leaderboard | clock | png OUT.png
       screentext.py UNIFONT records test.dat
"""
import struct
import sys
import zlib


def asciiglyphs(unifont):
    glyphs = {}
    with open(unifont) as f:
        for line in f:
            code, _, bits = line.strip().partition(':')
            c = int(code, 16)
            if 0x21 <= c < 0x7F and len(bits) == 32:
                glyphs[chr(c)] = [int(bits[2 * r:2 * r + 2], 16) for r in range(16)]
    return glyphs


class grab:
    """A window's xwd image, read as the 640 x 480 screen it shows (at the window's scale,
    centred as the host places it)."""

    def __init__(self, path):
        data = open(path, 'rb').read()
        h = struct.unpack('>25I', data[:100])
        size, fmt, self.width, self.height, order, bpp, self.stride, ncolors = (
            h[0], h[2], h[4], h[5], h[7], h[11], h[12], h[19])
        if fmt != 2 or bpp not in (24, 32):
            sys.exit('unexpected xwd image: format %d, %d bits' % (fmt, bpp))
        self.masks = h[14:17]
        self.order = 'little' if order == 0 else 'big'
        self.step = bpp // 8
        self.pixels = data[size + 12 * ncolors:]
        self.scale = max(1, min(self.width // 640, self.height // 480))
        self.left = (self.width - 640 * self.scale) // 2
        self.top = (self.height - 480 * self.scale) // 2

    def window(self, x, y):
        at = y * self.stride + x * self.step
        v = int.from_bytes(self.pixels[at:at + self.step], self.order)
        return tuple(((v & m) >> ((m & -m).bit_length() - 1)) * 255 // (m >> ((m & -m).bit_length() - 1))
                     for m in self.masks)

    def rgb(self, x, y):
        return self.window(self.left + x * self.scale, self.top + y * self.scale)

    def png(self, path):
        rows = b''.join(b'\0' + bytes(v for x in range(self.width) for v in self.window(x, y))
                        for y in range(self.height))
        def chunk(kind, body):
            return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
        with open(path, 'wb') as f:
            f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', self.width, self.height, 8, 2, 0, 0, 0))
                    + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))


def cell(g, glyphs, x, y):
    """The character whose glyph the 8 x 16 cell at (x, y) shows in one ink, or None: every set
    bit of the glyph in that ink, no clear bit in it."""
    for c, rows in glyphs.items():
        ink = None
        for r in range(16):
            for b in range(8):
                if (rows[r] >> (7 - b)) & 1:
                    ink = g.rgb(x + b, y + r)
                    break
            if ink:
                break
        if all((g.rgb(x + b, y + r) == ink) == bool((rows[r] >> (7 - b)) & 1)
               for r in range(16) for b in range(8)):
            return c
    return None


def text(g, glyphs, x, y, cells):
    """The text that the program draws at (x, y), up to `cells` cells and the first cell that
    shows none. Its BIOS-font cells sit one row below the text's y."""
    out = ''
    for k in range(cells):
        c = cell(g, glyphs, x + 8 * k, y + 1)
        if c is None:
            break
        out += c
    return out


def main():
    glyphs = asciiglyphs(sys.argv[1])
    if sys.argv[2] == 'records':
        table = open(sys.argv[3], 'rb').read()
        if len(table) != 60:
            sys.exit('the records file has %d bytes, not 60' % len(table))
        for i in range(3):
            name = table[9 * i:9 * i + 9].split(b'\0')[0].decode('ascii', 'replace')
            speed = struct.unpack('<H', table[27 + 2 * i:29 + 2 * i])[0]
            date = table[33 + 9 * i:42 + 9 * i].split(b'\0')[0].decode('ascii', 'replace')
            print(name, speed, date)
        return
    g = grab(sys.argv[2])
    what = sys.argv[3]
    if what == 'png':
        g.png(sys.argv[4])
    elif what == 'leaderboard':
        # Name, speed (its digits, before 字/分) and date of each row.
        for i in range(3):
            y = 230 + 20 * i
            print(text(g, glyphs, 190, y, 8) or '-', text(g, glyphs, 260, y, 5) or '-', text(g, glyphs, 330, y, 8) or '-')
    elif what == 'clock':
        # Centred in the panel's column, so its place follows its length.
        for length in range(3, 6):
            x = 536 + (78 - 8 * length) // 2
            shown = text(g, glyphs, x, 255, length + 1)
            if len(shown) == length and ':' in shown and not text(g, glyphs, x - 8, 255, 1):
                print(shown)
                return
        print('-')


main()
