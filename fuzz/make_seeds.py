#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets: hand-made display files,
colour-code texts, console output, binary text, XBins, PCBoard texts,
ArtWorx, iCE Draw and TundraDraw files, each behind the
control bytes that its target reads, and (with --art FOLDER) every file of a
folder of ANSI art.

    fuzz/make_seeds.py OUT_FOLDER [--art FOLDER]
"""
import hashlib
import os
import struct
import sys

HEADER = bytes([0xEA, 0x03, 0x50, 0x19, 0, 0, 0, 0, 0, 0])

DISPLAY_IMAGES = [
    HEADER,
    HEADER + b"A\x1f",
    HEADER + bytes([0x00, 0x41, 0x1E, 0x42, 0x43, 0x00]),
    HEADER + bytes([0x00, 0x00, 0x07, 0x00, 0x00, 0xFF, 0x07, 0xFF, 0x00]),
    HEADER + bytes([0xFF, 0x20, 0x70, 0x00, 0x50, 0xFF, 0x20, 0x70, 0x50, 0x00]),
    HEADER + bytes([0xFF, 0x41, 0x07, 0x80, 0x00, 0xFF, 0x42, 0x07, 0x00, 0x00, 0x43, 0x1F]),
    HEADER + bytes((i % 254 + 1 if i % 2 == 0 else i % 256) for i in range(4000)),
    HEADER + bytes([0x00, 0x41]),
    HEADER + bytes([0xFF, 0x20, 0x70, 0x00]),
    HEADER + bytes([0x00, 0x41, 0x1E]) + b"unterminated",
    HEADER[:9],
]

COLOR_TEXTS = [
    b"@1F@AB",
    b"@1F@x@f1@x@1f@x@ff@x@G0@x@0G@x",
    b"@bell@@Bell@@BELL@@BELL@",
    b"@STOP@@BELL@@STOP@@CLS@@NOSTOP@@NOPAUSE@@PAUSE@@STOP@@BELL@",
    b"@CLS@@PAUSE@@FOO@",
    b"@\r\n@",
    b"".join(b"@%02X@line %d\r\n" % (i, i) for i in range(26)),
    b"".join(b"line %d\r\n" % i for i in range(25)) + b"\x1a",
    b"@07@" + b"x" * 85 + b"\r\nX\r\n",
    b"@07@one\ntwo\nthree\n",
    b"@1F@A B@4E@ X@0E@\r\nY@07@\r\n",
    b"@07@\t\x00\r\x1a@",
    b"@STO",
    b"@1",
]

CONSOLE_OUTPUT = [
    b"\x1b[2J\x1b[1;1HHello\x1b[31;44mRed\x1b[0m",
    b"\x1b[s\x1b[10;10Hx\x1b[u\x1b[1;5;37;40m",
    b"\x1b[A\x1b[B\x1b[C\x1b[D\x1b[5A\x1b[80C\x1b[K\x1b[J\x1b[1J\x1b[2K",
    b"\x1b[?7h" + b"w" * 200 + b"\x1b[?7l" + b"n" * 200,
    b"tab\there\bback\r\nline\n\x07",
    b"\x1b[999;999H\x1b[0;0f\x1b[;H\x1b[25;80Hx\r\n\r\n",
    b"\x1b[=3h\x1b[255D\x1b[6n\x1b[m\x1b[38;5;196m\x1b",
]


def sauce_of_binary_text(file_type, flags=0):
    """A SAUCE record of binary text: half the width, the flags."""
    record = b"SAUCE00" + b"title".ljust(35) + b" " * 40 + b"20250101" + bytes(4)
    return record + bytes([5, file_type]) + bytes(8) + bytes([0, flags]) + bytes(22)


BINARY_TEXTS = [
    b"A\x1fB\x4e",
    b"x\x07" * 160 * 3,
    b"x\x07" * 170 + b" \x07\xb0\x00",
    b"x\x07" * 170 + b"*\x0f",
    b"x\x07" * 81 + b"\x1a" + sauce_of_binary_text(40, 1),
    b"x\x07" * 9 + b"\x1a" + sauce_of_binary_text(0),
    b"x",
    b"",
]


def xbin(columns, rows, height, flags, image, palette=None, font=None):
    """An XBin: the header, a palette and a font when the flags ask, the image."""
    data = b"XBIN\x1a" + bytes([columns & 0xFF, columns >> 8, rows & 0xFF, rows >> 8, height, flags])
    if flags & 1:
        data += palette if palette is not None else bytes((i * 11) % 64 for i in range(48))
    if flags & 2:
        glyphs = 512 if flags & 0x10 else 256
        data += font if font is not None else bytes((i * 37) % 256 for i in range(glyphs * height))
    return data + image


# Runs of each kind: pairs, one character, one attribute, one cell.
RUNS = bytes([0x01]) + b"A\x1fB\x2e" + bytes([0x42, 0x43, 1, 2, 3]) + bytes([0x81, 0x1e]) + b"Hi" + bytes([0xC0, 0x20, 0x07])

XBINS = [
    xbin(4, 2, 16, 0x00, b"abcdefghijklmnop"),
    xbin(8, 2, 16, 0x04, RUNS * 2),
    xbin(8, 2, 8, 0x0F, RUNS * 2),
    xbin(8, 1, 4, 0x1E, RUNS),
    xbin(100, 3, 16, 0x05, bytes([0xFF, 0xDB, 0x1E, 0xE3, 0x20, 0x70]) * 3),
    xbin(4, 2, 16, 0x04, bytes([0xC4, 0x41, 0x07])),
    xbin(80, 25, 16, 0x00, b"A\x07B\x07"),
    xbin(4, 1, 0, 0x02, b""),
    xbin(0, 1, 16, 0x00, b""),
    xbin(65535, 65535, 32, 0x07, b""),
    b"XBIN\x1a",
]


PCBOARD_TEXTS = [
    b"@X1FHello@X4E!\r\n@X07",
    b"".join(b"@X%02Xrow %d\r\n" % (i, i) for i in range(30)),
    b"a\tb\rc\nd@CLS@e@CLREOL@f@POS:40@g@POS:99@h@USER@@USER:20@i@FOO@",
    b"x" * 80 + b"\r\n" + b"@X1" + b"@X" + b"@POS:" + b"@CLS",
    b"@CLS@" * 40 + b"\x1aafter",
]


def vga_levels(count, seed):
    return bytes((seed + 7 * i + i // 3) % 64 for i in range(3 * count))


FONT = bytes((g * 13 + r * 29) % 256 for g in range(256) for r in range(16))
ARTWORX_FILES = [
    bytes([1]) + vga_levels(64, 5) + FONT + bytes(i % 256 for i in range(320)),
    bytes([1]) + vga_levels(64, 5) + FONT + b"A",
    bytes([2]) + vga_levels(64, 5) + FONT + b"AB",
    bytes([1]) + vga_levels(64, 5)[:100],
]


def icedraw(x1, y1, x2, y2, image, version=b"1.4"):
    return b"\x04" + version + struct.pack("<HHHH", x1, y1, x2, y2) + image + FONT + vga_levels(16, 9)


ICEDRAW_FILES = [
    icedraw(0, 0, 79, 24, b"\x01\x00" + struct.pack("<H", 100) + b"\xdb\x1e" + b"A\x07" * 50),
    icedraw(0, 0, 3, 1, b"abcdefgh"),
    icedraw(0, 0, 1, 1, b"\x01\x00\x05\x00x\x07"),
    icedraw(2, 0, 1, 0, b"ab", b"1.3"),
    icedraw(0, 0, 79, 0, b"ab\x01\x00\x03"),
]


def tundra(stream):
    return b"\x18TUNDRA24" + stream


TUNDRA_FILES = [
    tundra(b"\x06A\x00\xff\x80\x00\x00\x00\x40\x80" + b"text" * 30),
    tundra(b"\x02B\x00\xff\x00\x00\x04C\x00\x00\x00\xff" + struct.pack(">BII", 1, 3, 70) + b"D"),
    tundra(struct.pack(">BII", 1, 0, 80)),
    tundra(b"\x06"),
]


def unescape(text):
    """The bytes of a write: line of the console driver's scripted cases."""
    out = bytearray()
    i = 0
    simple = {"e": 0x1B, "r": 0x0D, "n": 0x0A, "t": 0x09, "b": 0x08, "a": 0x07, "0": 0x00, "\\": 0x5C}
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            if text[i + 1] == "x" and i + 3 < len(text):
                out.append(int(text[i + 2:i + 4], 16))
                i += 4
                continue
            if text[i + 1] in simple:
                out.append(simple[text[i + 1]])
                i += 2
                continue
        out.append(ord(text[i]) & 0xFF)
        i += 1
    return bytes(out)


def scripted_console_output(folder):
    """The console output of each scripted case of the console driver's tests."""
    outputs = []
    if not os.path.isdir(folder):
        return outputs
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".cases"):
            continue
        current = None
        with open(os.path.join(folder, name), encoding="latin-1") as f:
            for line in f:
                line = line.rstrip("\n")
                if line.startswith("case:"):
                    if current:
                        outputs.append(current)
                    current = b""
                elif line.startswith("write: ") and current is not None:
                    current += unescape(line[len("write: "):])
        if current:
            outputs.append(current)
    return outputs


def write(folder, content):
    os.makedirs(folder, exist_ok=True)
    name = hashlib.sha1(content).hexdigest()[:16]
    with open(os.path.join(folder, name), "wb") as out:
        out.write(content)


def main():
    out = sys.argv[1]
    art = []
    if "--art" in sys.argv:
        folder = sys.argv[sys.argv.index("--art") + 1]
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if os.path.isfile(path) and not name.endswith(".md"):
                with open(path, "rb") as f:
                    art.append(f.read())
    for control, image in enumerate(DISPLAY_IMAGES):
        write(f"{out}/display_records", bytes([control % 8]) + image)
        write(f"{out}/show_run", bytes([control % 8, control]) + image)
        write(f"{out}/conversion_run", bytes([0x04 | (control & 0xF0), control % 4, control]) + image)
    for control, text in enumerate(COLOR_TEXTS + art):
        write(f"{out}/color_text", bytes([control % 32]) + text[:32000])
        write(f"{out}/show_run", bytes([(control % 4) * 8 + 1, control]) + text)
        write(f"{out}/conversion_run", bytes([0x01 | (control % 8) << 2, 0, control]) + text)
    here = os.path.dirname(os.path.abspath(__file__))
    scripted = scripted_console_output(os.path.join(here, "..", "tests", "console", "ansi_scripts"))
    for control, output in enumerate(CONSOLE_OUTPUT + scripted + art):
        write(f"{out}/ansi_console", bytes([control % 64, control * 37 % 256]) + output)
        write(f"{out}/own_console", bytes([[79, 159, 131, 39][control % 4], [24, 49, 42, 5][control % 4],
                                           control * 37 % 256]) + output)
        write(f"{out}/conversion_run", bytes([0x05, 0x1C, control]) + output)  # through the driver
    for control, text in enumerate(BINARY_TEXTS + art):
        write(f"{out}/binary_text", bytes([[0, 40, 2, 80][control % 4]]) + text)
        write(f"{out}/conversion_run", bytes([0x03 | (control % 2) << 2, 0, control]) + text)
        write(f"{out}/show_run", bytes([0x03, control]) + text)
    for control, data in enumerate(XBINS):
        write(f"{out}/xbin", data)
        write(f"{out}/conversion_run", bytes([0x01 | (control % 2) << 2, 0, control]) + data)
        write(f"{out}/show_run", bytes([1, control]) + data)
    for control, text in enumerate(PCBOARD_TEXTS + art):
        write(f"{out}/pcboard", bytes([control * 8 % 256]) + text)
    for data in ARTWORX_FILES:
        write(f"{out}/artworx", data)
    for data in ICEDRAW_FILES:
        write(f"{out}/icedraw", data)
    for data in TUNDRA_FILES:
        write(f"{out}/tundra", data)
    screen = bytes((i * 7) % 256 for i in range(4000))
    write(f"{out}/conversion_run", bytes([0x02, 0x00, 0]) + screen)
    write(f"{out}/conversion_run", bytes([0x46, 0x00, 0]) + screen)
    write(f"{out}/conversion_run", bytes([0x06, 0x00, 5]) + screen)  # the tall narrow screen


if __name__ == "__main__":
    main()
