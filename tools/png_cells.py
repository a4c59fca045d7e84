#!/usr/bin/env python3
"""png_cells.py A.png B.png [--cell WxH]: compares two pictures of text cells.

Both images are read (8-bit or smaller palette PNGs, or 8-bit RGB/RGBA, not
interlaced) and cut into cells of 8 x 16 pixels (or --cell WxH). Two cells
agree when they hold the same set of colours: so a picture drawn with one
font and one drawn with another agree wherever each cell has the same
background and foreground. Prints "WIDTHxHEIGHT WIDTHxHEIGHT DIFFERING" (the
two sizes in cells and the number of cells that differ, cells outside the
smaller picture counting as differing) and exits with 0 when the sizes agree
and no cell differs, 1 otherwise, 2 when an image cannot be read. With
--map, a map of the differing cells ('X') goes to standard error.
"""
import struct
import sys
import zlib


def read_png(path):
    """The image as (width, height, rows of (r, g, b) tuples)."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at = 8
    palette = []
    idat = b""
    header = None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, colour_type, _, _, interlace = header
    if interlace:
        raise ValueError("interlaced")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type]
    bits = depth * channels
    stride = (width * bits + 7) // 8
    step = max(1, bits // 8)
    raw = zlib.decompress(idat)
    rows = []
    previous = bytearray(stride)
    at = 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                best = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + best) & 0xFF
        previous = line
        pixels = []
        for x in range(width):
            if colour_type == 3:
                bit = x * depth
                value = (line[bit // 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1)
                pixels.append(palette[value])
            elif colour_type in (2, 6):
                pixels.append(tuple(line[x * channels:x * channels + 3]))
            else:
                raise ValueError("grey images are not read")
        rows.append(pixels)
    return width, height, rows


def cell_colours(image, cell_w, cell_h):
    """The set of colours of each cell, row by row."""
    width, height, rows = image
    cells = []
    for top in range(0, height - height % cell_h, cell_h):
        row = []
        for left in range(0, width - width % cell_w, cell_w):
            colours = set()
            for y in range(top, top + cell_h):
                colours.update(rows[y][left:left + cell_w])
            row.append(colours)
        cells.append(row)
    return cells


def main(argv):
    arguments = [a for a in argv[1:] if not a.startswith("--")]
    cell_w, cell_h = 8, 16
    for a in argv[1:]:
        if a.startswith("--cell="):
            cell_w, cell_h = (int(n) for n in a[7:].split("x"))
    if len(arguments) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        a, b = (cell_colours(read_png(path), cell_w, cell_h) for path in arguments)
    except (OSError, ValueError, KeyError, zlib.error) as error:
        print("png_cells: " + str(error), file=sys.stderr)
        return 2
    size_a = (len(a[0]) if a else 0, len(a))
    size_b = (len(b[0]) if b else 0, len(b))
    differing = 0
    lines = []
    for y in range(max(size_a[1], size_b[1])):
        line = ""
        for x in range(max(size_a[0], size_b[0])):
            same = y < len(a) and y < len(b) and x < len(a[y]) and x < len(b[y]) and a[y][x] == b[y][x]
            differing += 0 if same else 1
            line += "." if same else "X"
        lines.append(line)
    print("%dx%d %dx%d %d" % (size_a[0], size_a[1], size_b[0], size_b[1], differing))
    if "--map" in argv:
        print("\n".join(lines), file=sys.stderr)
    return 0 if size_a == size_b and differing == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
