#!/usr/bin/env bash
# XBins made here (random cells, a palette and a font of their own, rows
# compressed into runs of every kind, or not) converted to PNG images, pixel
# for pixel the same as ansilove's rendering of them. They all have the
# non-blink flag: ansilove shows the blink bit as a bright background
# whatever the flags say.
#   xbin_ansilove_test.sh BINARY SOURCE_DIR
# Skipped (exit code 77) without ansilove or python3.
set -uo pipefail
binary=$1
root=$2
command -v ansilove >/dev/null 2>&1 || { echo "no ansilove: skipped"; exit 77; }
command -v python3 >/dev/null 2>&1 || { echo "no python3: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Writes an XBin: SEED COLUMNS ROWS FONT_HEIGHT FLAGS (hexadecimal) FILE.
make_xbin() {
  python3 - "$@" <<'PY'
import random, struct, sys
seed, columns, rows, height, flags, path = sys.argv[1:]
random.seed(int(seed))
columns, rows, height, flags = int(columns), int(rows), int(height), int(flags, 16)
palette = bytes(random.randrange(64) for _ in range(48))
font = bytes(random.randrange(256) for _ in range(256 * height))
cells = [(random.choice([0x41, 0xB0, 0xDB, 0x20, random.randrange(256)]), random.randrange(256))
         for _ in range(columns * rows)]

def compress(row):
    """A row as runs of random kinds and lengths, the cells made to fit them."""
    out, at = bytearray(), 0
    while at < len(row):
        kind, n = random.randrange(4), min(random.randrange(1, 65), len(row) - at)
        part = row[at:at + n]
        if kind == 1:
            part = [(part[0][0], a) for _, a in part]
            out += bytes([0x40 | (n - 1), part[0][0]]) + bytes(a for _, a in part)
        elif kind == 2:
            part = [(c, part[0][1]) for c, _ in part]
            out += bytes([0x80 | (n - 1), part[0][1]]) + bytes(c for c, _ in part)
        elif kind == 3:
            part = [part[0]] * n
            out += bytes([0xC0 | (n - 1)]) + bytes(part[0])
        else:
            out += bytes([n - 1]) + b"".join(bytes(p) for p in part)
        row[at:at + n] = part
        at += n
    return bytes(out)

if flags & 4:
    image = b"".join(compress(cells[r * columns:(r + 1) * columns]) for r in range(rows))
else:
    image = b"".join(bytes(p) for p in cells)
data = b"XBIN\x1a" + struct.pack("<HHBB", columns, rows, height, flags)
data += (palette if flags & 1 else b"") + (font if flags & 2 else b"") + image
open(path, "wb").write(data)
PY
}

# Whether two PNG images have the same size and the same colour in every pixel.
same_pixels() {
  python3 - "$root/tools" "$1" "$2" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import png_cells
a, b = png_cells.read_png(sys.argv[2]), png_cells.read_png(sys.argv[3])
print("%dx%d %dx%d" % (a[0], a[1], b[0], b[1]))
sys.exit(0 if a == b else 1)
PY
}

failures=0
# seed, columns, rows, font height, flags: palette, font, compressed, non-blink
for case in "1 37 9 8 0F" "2 200 5 16 0F" "3 1 12 1 0F" "4 80 25 16 0B" "5 65 3 32 0F" \
    "6 64 4 14 0F"; do
  read -r seed columns rows height flags <<<"$case"
  make_xbin "$seed" "$columns" "$rows" "$height" "$flags" "$work/art.xb"
  "$binary" "$work/art.xb" "$work/ours.png" </dev/null >/dev/null 2>"$work/errors" || {
    echo "FAIL: $case: the conversion failed: $(cat "$work/errors")"
    failures=$((failures + 1))
    continue
  }
  ansilove -q -t xb -o "$work/ansilove.png" "$work/art.xb" >/dev/null 2>&1 || {
    echo "FAIL: $case: ansilove could not read it"
    failures=$((failures + 1))
    continue
  }
  sizes=$(same_pixels "$work/ours.png" "$work/ansilove.png") || {
    echo "FAIL: $case: ours, ansilove's: $sizes, pixels that differ"
    failures=$((failures + 1))
  }
done
echo "XBins against ansilove: $failures failed"
[ $failures -eq 0 ]
