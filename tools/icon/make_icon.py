#!/usr/bin/env python3
"""make_icon: draws Sequora's program icon (a page holding a numbered list) at 16, 32 and 48
pixels and writes it as a Windows .ico file of 32-bit images with alpha.

    make_icon.py OUT.ico [--preview OUT.ppm]

Each size is drawn on its own pixel grid, so every edge is sharp. --preview writes the three
sizes side by side, magnified, for looking at them.
"""
import struct
import sys

OUTLINE = (0x34, 0x44, 0x5A, 255)
PAGE = (0xFF, 0xFF, 0xFF, 255)
FOLD = (0xD5, 0xDD, 0xE8, 255)
BADGE = (0x1F, 0x66, 0xD1, 255)
BADGE_EDGE = (0x15, 0x4A, 0x9C, 255)
DIGIT = (0xFF, 0xFF, 0xFF, 255)
LINE = (0x8F, 0x9C, 0xAE, 255)
CLEAR = (0, 0, 0, 0)

# Digits 1, 2 and 3 in two pixel fonts: 3 x 5 and 5 x 7 ('#' is ink).
FONTS = {
    5: {1: [".#.", "##.", ".#.", ".#.", "###"],
        2: ["##.", "..#", ".#.", "#..", "###"],
        3: ["##.", "..#", ".#.", "..#", "##."]},
    7: {1: ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
        2: [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
        3: [".###.", "#...#", "....#", "..##.", "....#", "#...#", ".###."]},
}

# Per size: the page's edges (inclusive), the fold's size, and the list's rows: the badge's
# left edge and size, the first row's top, the distance between rows, the text line's left
# and right ends and thickness, and the digit font (None: no digits).
SIZES = {
    16: dict(page=(2, 0, 13, 15), fold=4, badge_x=4, badge=3, row0=4, step=4,
             line=(8, 11), thick=1, font=None),
    32: dict(page=(4, 1, 27, 30), fold=7, badge_x=7, badge=7, row0=7, step=8,
             line=(16, 24), thick=2, font=5),
    48: dict(page=(6, 1, 41, 46), fold=10, badge_x=10, badge=9, row0=10, step=12,
             line=(22, 37), thick=3, font=7),
}


class Canvas:
    def __init__(self, size):
        self.size = size
        self.pixels = [[CLEAR] * size for _ in range(size)]

    def fill(self, left, top, right, bottom, color):
        """Fills the rectangle from (left, top) to (right, bottom), both inclusive."""
        for y in range(max(top, 0), min(bottom, self.size - 1) + 1):
            for x in range(max(left, 0), min(right, self.size - 1) + 1):
                self.pixels[y][x] = color

    def frame(self, left, top, right, bottom, color):
        self.fill(left, top, right, top, color)
        self.fill(left, bottom, right, bottom, color)
        self.fill(left, top, left, bottom, color)
        self.fill(right, top, right, bottom, color)


def draw(size):
    shape = SIZES[size]
    c = Canvas(size)
    left, top, right, bottom = shape["page"]
    fold = shape["fold"]
    # The page, its top right corner folded over: the corner above the diagonal is cut away,
    # and the flap below it is framed by the fold's two edges.
    c.fill(left, top, right, bottom, PAGE)
    corner = right - fold
    for i in range(fold):
        c.fill(corner + i + 1, top + i, right, top + i, CLEAR)
        c.fill(corner + 1, top + i, corner + i - 1, top + i, FOLD)
    c.fill(left, top, corner, top, OUTLINE)
    c.fill(left, top, left, bottom, OUTLINE)
    c.fill(left, bottom, right, bottom, OUTLINE)
    c.fill(right, top + fold, right, bottom, OUTLINE)
    for i in range(fold + 1):
        c.pixels[top + i][corner + i] = OUTLINE
    c.fill(corner, top, corner, top + fold, OUTLINE)
    c.fill(corner, top + fold, right, top + fold, OUTLINE)
    # The numbered rows.
    badge = shape["badge"]
    for row in range(3):
        y = shape["row0"] + row * shape["step"]
        x = shape["badge_x"]
        c.fill(x, y, x + badge - 1, y + badge - 1, BADGE)
        if badge >= 5:
            c.frame(x, y, x + badge - 1, y + badge - 1, BADGE_EDGE)
        font = shape["font"]
        if font:
            glyph = FONTS[font][row + 1]
            gw, gh = len(glyph[0]), len(glyph)
            gx, gy = x + (badge - gw) // 2, y + (badge - gh) // 2
            for j, line in enumerate(glyph):
                for i, ch in enumerate(line):
                    if ch == "#":
                        c.pixels[gy + j][gx + i] = DIGIT
        line_left, line_right = shape["line"]
        thick = shape["thick"]
        line_top = y + (badge - thick) // 2
        c.fill(line_left, line_top, line_right, line_top + thick - 1, LINE)
    return c


def icon_image(canvas):
    """One image of an .ico: a BITMAPINFOHEADER, the BGRA rows bottom up, the AND mask."""
    size = canvas.size
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in reversed(range(size)):
        rows.append(b"".join(struct.pack("BBBB", p[2], p[1], p[0], p[3])
                             for p in canvas.pixels[y]))
    mask_stride = ((size + 31) // 32) * 4
    mask = []
    for y in reversed(range(size)):
        bits = bytearray(mask_stride)
        for x, p in enumerate(canvas.pixels[y]):
            if p[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask.append(bytes(bits))
    return header + b"".join(rows) + b"".join(mask)


def ico_file(canvases):
    images = [icon_image(c) for c in canvases]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for c, data in zip(canvases, images):
        out += struct.pack("<BBBBHHII", c.size % 256, c.size % 256, 0, 0, 1, 32, len(data),
                           offset)
        offset += len(data)
    return out + b"".join(images)


def preview(canvases, zoom=8):
    """The sizes side by side on grey, magnified, as a binary PPM."""
    gap = 8
    width = sum(c.size * zoom + gap for c in canvases) + gap
    height = max(c.size for c in canvases) * zoom + 2 * gap
    grey = (0xC0, 0xC0, 0xC0)
    image = [[grey] * width for _ in range(height)]
    x0 = gap
    for c in canvases:
        for y in range(c.size * zoom):
            for x in range(c.size * zoom):
                p = c.pixels[y // zoom][x // zoom]
                a = p[3] / 255
                image[gap + y][x0 + x] = tuple(round(p[k] * a + grey[k] * (1 - a))
                                               for k in range(3))
        x0 += c.size * zoom + gap
    return (b"P6 %d %d 255\n" % (width, height) +
            b"".join(bytes(v for p in row for v in p) for row in image))


def main(argv):
    if len(argv) not in (2, 4) or (len(argv) == 4 and argv[2] != "--preview"):
        sys.exit("usage: make_icon.py OUT.ico [--preview OUT.ppm]")
    canvases = [draw(size) for size in sorted(SIZES)]
    with open(argv[1], "wb") as f:
        f.write(ico_file(canvases))
    if len(argv) == 4:
        with open(argv[3], "wb") as f:
            f.write(preview(canvases))


if __name__ == "__main__":
    main(sys.argv)
