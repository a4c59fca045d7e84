#!/usr/bin/env bash
# PCBoard, ArtWorx, iCE Draw and TundraDraw files made here (random cells,
# colours, palettes and fonts) converted to PNG images and compared with
# ansilove's rendering of them: pixel for pixel where the file brings its
# font (ArtWorx, iCE Draw), else cell by cell by the colours each cell shows
# (ansilove draws PCBoard and TundraDraw in a font of its own).
# The files keep to what both read alike. PCBoard: no TAB, @POS or lone CR
# (ansilove moves a TAB by 8 columns, and reads @POS otherwise), backgrounds
# 0-7 (ansilove shows the blink bit as a bright background). ArtWorx: whole
# rows (ansilove drops a last partial row). iCE Draw: 80 columns and runs of
# three cells (ansilove takes the height from the image's bytes over 160).
# TundraDraw: the colours set before the first character (ansilove starts in
# black on black); after a move ansilove's canvas is a row short of where it
# draws, so a file with a move is compared on the rows ansilove shows.
#   art_ansilove_test.sh BINARY SOURCE_DIR
# Skipped (exit code 77) without ansilove or python3.
set -uo pipefail
binary=$1
root=$2
command -v ansilove >/dev/null 2>&1 || { echo "no ansilove: skipped"; exit 77; }
command -v python3 >/dev/null 2>&1 || { echo "no python3: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Writes a file: KIND SEED FILE [ROWS] [MOVE].
make_art() {
  python3 - "$@" <<'PY'
import random, struct, sys
kind, seed, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
rows = int(sys.argv[4]) if len(sys.argv) > 4 else 25
move = len(sys.argv) > 5 and sys.argv[5] == "move"
random.seed(seed)
glyphs = [0x41, 0xB0, 0xB1, 0xDB, 0xDC, 0x20, 0x2E, 0x6F, 0xC4, 0xCD]
def pick():
    return random.choice(glyphs + [random.randrange(0x20, 0xFF)])
levels = lambda n: bytes(random.randrange(64) for _ in range(3 * n))
font = bytes(random.randrange(256) for _ in range(4096))
def cells(n):
    return b"".join(bytes([pick(), random.randrange(256)]) for _ in range(n))
out = b""
if kind == "pcb":
    for row in range(rows):
        line = b""
        for _ in range(random.randrange(0, 6)):
            line += b"@X%X%X" % (random.randrange(8), random.randrange(16))
            line += bytes(random.choice(b"ABCxyz .:#%&") for _ in range(random.randrange(1, 15)))
        if row == rows // 2 and seed % 2:
            line += b"@CLS@"
        out += line + b"\r\n"
elif kind == "adf":
    out = bytes([1]) + levels(64) + font + cells(80 * rows)
elif kind == "idf":
    image = b""
    total = 0
    while total < 80 * rows:
        if random.randrange(4) == 0 and 80 * rows - total >= 3:
            image += b"\x01\x00" + struct.pack("<H", 3) + bytes([pick(), random.randrange(256)])
            total += 3
        else:
            pair = bytes([pick(), random.randrange(256)])
            if pair[0] == 1 and pair[1] == 0:
                pair = b"\x02\x00"
            image += pair
            total += 1
    out = b"\x041.4" + struct.pack("<HHHH", 0, 0, 79, rows - 1) + image + font + levels(16)
elif kind == "tnd":
    colour = lambda: b"\x00" + bytes(random.randrange(256) for _ in range(3))
    out = b"\x18TUNDRA24" + b"\x06" + bytes([pick()]) + colour() + colour()
    for at in range(80 * rows - 1):
        if move and at == 40 * rows:
            out += b"\x01" + struct.pack(">II", rows // 3, 7)
        step = random.randrange(6)
        character = pick()
        while character in (1, 2, 4, 6):
            character = pick()
        if step == 0:
            out += b"\x02" + bytes([character]) + colour()
        elif step == 1:
            out += b"\x04" + bytes([character]) + colour()
        elif step == 2:
            out += b"\x06" + bytes([character]) + colour() + colour()
        else:
            out += bytes([character])
open(path, "wb").write(out)
PY
}

# Compares two PNG images: pixel for pixel (pixels), or cell by cell by the
# colours each cell shows (cells), on all of the second's rows (rows: the
# first may be taller).
compare() {
  python3 - "$root/tools" "$@" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import png_cells
how, ours, theirs = sys.argv[2], sys.argv[3], sys.argv[4]
prefix = len(sys.argv) > 5 and sys.argv[5] == "rows"
a, b = png_cells.read_png(ours), png_cells.read_png(theirs)
print("%dx%d %dx%d" % (a[0], a[1], b[0], b[1]))
if prefix:
    if a[0] != b[0] or a[1] < b[1]:
        sys.exit(1)
    a = (a[0], b[1], a[2][:b[1]])
if how == "pixels":
    sys.exit(0 if a == b else 1)
ca, cb = png_cells.cell_colours(a, 8, 16), png_cells.cell_colours(b, 8, 16)
sys.exit(0 if ca == cb and a[:2] == b[:2] else 1)
PY
}

failures=0
# kind, seed, rows, how, and "move" for a TundraDraw file with one
for case in "pcb 1 20 cells" "pcb 2 31 cells" "pcb 3 3 cells" "adf 4 25 pixels" "adf 5 1 pixels" \
    "adf 6 40 pixels" "idf 7 25 pixels" "idf 8 2 pixels" "idf 9 37 pixels" "tnd 10 25 cells" \
    "tnd 11 2 cells" "tnd 12 30 cells move"; do
  read -r kind seed rows how move <<<"$case"
  make_art "$kind" "$seed" "$work/art.$kind" "$rows" "${move:-}"
  "$binary" "$work/art.$kind" "$work/ours.png" </dev/null >/dev/null 2>"$work/errors" || {
    echo "FAIL: $case: the conversion failed: $(cat "$work/errors")"
    failures=$((failures + 1))
    continue
  }
  ansilove -q -t "$kind" -o "$work/ansilove.png" "$work/art.$kind" >/dev/null 2>&1 || {
    echo "FAIL: $case: ansilove could not read it"
    failures=$((failures + 1))
    continue
  }
  sizes=$(compare "$how" "$work/ours.png" "$work/ansilove.png" ${move:+rows}) || {
    echo "FAIL: $case: ours, ansilove's: $sizes, $how that differ"
    failures=$((failures + 1))
  }
done
echo "PCBoard, ArtWorx, iCE Draw and TundraDraw against ansilove: $failures failed"
[ $failures -eq 0 ]
