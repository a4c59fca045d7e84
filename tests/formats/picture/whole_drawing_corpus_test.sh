#!/usr/bin/env bash
# Every file of the ANSI art corpus converted to a PNG image: as tall as
# ansilove's rendering of it, and cell by cell the same colours, for the
# files where ansilove reads the art as the PC does; and pixel for pixel
# ansilove's (`-f 80x25`, and `-b 9` against --9) but for the cells of the
# glyphs that docs/formats.md names as ansilove's own, which --print tells.
# (tests/formats/picture/whole_drawing_model_test.sh holds every file, these too,
# against a model of the PC's console.)
# Binary text (.bin) is drawn at its own width, as ansilove's binary-text
# loader draws it.
#   whole_drawing_corpus_test.sh BINARY SOURCE_DIR
# Skipped (exit code 77) without the corpus, ansilove or python3.
set -uo pipefail
binary=$1
root=$2
corpus=${VORTANEX_ANSI_CORPUS:-$root/../shared/corpus/ansi}
[ -d "$corpus" ] || { echo "no corpus at $corpus: skipped"; exit 77; }
command -v ansilove >/dev/null 2>&1 || { echo "no ansilove: skipped"; exit 77; }
command -v python3 >/dev/null 2>&1 || { echo "no python3: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Files where ansilove reads the art otherwise than the PC, each with why
# (docs/ansi-corpus.md has the oracle's caveats).
declare -A DIFFERENT=(
  [alpha-king-moebius-masked.ans]="an ESC not followed by [: ansilove draws the next byte"
  [issue_158.ans]="ESC[K and bare CRs: ansilove ignores both"
  [k1-bombq.ans]="ESC[nC over rows that a scroll filled in the colour then in use: the PC keeps it, ansilove's canvas is black"
  [yop-ANSilove.ans]="SGR 1 while already bold: ansilove's colour fault"
  [mi-google.ans]="the last cell of the last row: ansilove leaves it unpainted"
)

# Whether a file asks for iCE colours, as the program reads it: a SAUCE
# record's flag, or ESC [ ? 33 h.
asks_for_ice() {
  python3 - "$1" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
record = data[-128:]
sauce = len(data) >= 128 and record[:7] == b"SAUCE00" and record[105] & 1
sys.exit(0 if sauce or b"\x1b[?33h" in data else 1)
PY
}

# The glyphs where ansilove's font is not the ROM's (docs/formats.md, and
# tests/formats/picture/glyph_table_test.sh), in 8-dot and in 9-dot cells.
ANSILOVE_OWN="60 66 76 7C 7E 80 87 8F 90 91 9B 9F A6 A7 AB AC E0 E2 E4 E5 E6 E7 E8 EA ED EE F1 F5 F6 FA FC FD FE"
NINE_DOT_OWN="$ANSILOVE_OWN 1D 30 4D 54 56 57 58 59 5A 6D 77 78 9D 9E"

# same_pixels OURS.png ANSILOVE.png PRINTED.txt CELL_WIDTH GLYPHS: whether
# the two images are the same in every pixel of every cell but those whose
# glyph (read from --print's text) is one of GLYPHS. Prints the cells that
# differ.
same_pixels() {
  python3 - "$root/tools" "$@" <<'PY'
import re, sys
sys.path.insert(0, sys.argv[1])
import png_cells
ours, theirs = png_cells.read_png(sys.argv[2]), png_cells.read_png(sys.argv[3])
printed = open(sys.argv[4], encoding="utf-8").read()
width, allowed = int(sys.argv[5]), {int(code, 16) for code in sys.argv[6].split()}
code_of = {ch: code for code, ch in enumerate(bytes(range(256)).decode("cp437")) if code >= 0x20}
code_of["\u2194"] = 0x1D
rows = [[code_of.get(ch, -1) for ch in re.sub("\x1b\\[[0-9;]*m", "", line)]
        for line in printed.split("\n")[:-1]]
if ours[:2] != theirs[:2]:
    print("sizes %dx%d and %dx%d" % (ours[0], ours[1], theirs[0], theirs[1]))
    sys.exit(1)
wrong = set()
for y in range(min(ours[1], theirs[1])):
    if ours[2][y] == theirs[2][y]:
        continue
    for x in range(ours[0]):
        if ours[2][y][x] != theirs[2][y][x]:
            row, column = y // 16, x // width
            glyph = rows[row][column] if column < len(rows[row]) else 0x20
            if glyph not in allowed:
                wrong.add((row, column, glyph))
print(" ".join("%d,%d:%02X" % cell for cell in sorted(wrong)[:10]))
sys.exit(1 if wrong else 0)
PY
}

failures=0
checked=0
for file in "$corpus"/*; do
  name=$(basename "$file")
  [ "$name" = SOURCES.md ] && continue
  [ -n "${DIFFERENT[$name]:-}" ] && continue
  # Binary text by its name; any other file as the text of a conversion.
  art=art type=ans columns=(-c 80)
  case $name in
    *.bin | *.BIN) art=art.bin type=bin columns=() ;;
  esac
  cp "$file" "$work/$art"
  # The face as ansilove's is asked for: a SAUCE record would choose 9-dot
  # cells or the DOS aspect otherwise.
  (cd "$work" && "$binary" --8 --aspect square "$art" art.png </dev/null >/dev/null 2>"$work/errors") || {
    echo "FAIL: $name: the conversion failed: $(cat "$work/errors")"
    failures=$((failures + 1))
    continue
  }
  ice=()
  asks_for_ice "$work/$art" && ice=(-i)
  ansilove -q -t $type "${columns[@]}" -f 80x25 -b 8 "${ice[@]}" -o "$work/ansilove.png" \
    "$work/$art" >/dev/null 2>&1 || {
    echo "FAIL: $name: ansilove could not read it"
    failures=$((failures + 1))
    continue
  }
  figure=$(python3 "$root/tools/png_cells.py" "$work/art.png" "$work/ansilove.png")
  status=$?
  checked=$((checked + 1))
  if [ $status -ne 0 ]; then
    echo "FAIL: $name: ours, ansilove's, cells that differ: $figure"
    failures=$((failures + 1))
    continue
  fi
  # Pixel for pixel, in 8-dot and in 9-dot cells.
  (cd "$work" && "$binary" --print "$art" >printed.txt </dev/null 2>/dev/null)
  (cd "$work" && "$binary" --9 --aspect square "$art" art9.png </dev/null >/dev/null 2>&1)
  ansilove -q -t $type "${columns[@]}" -f 80x25 -b 9 "${ice[@]}" -o "$work/ansilove9.png" \
    "$work/$art" >/dev/null 2>&1
  for dots in 8 9; do
    ours=$work/art.png theirs=$work/ansilove.png own=$ANSILOVE_OWN
    [ $dots = 9 ] && ours=$work/art9.png theirs=$work/ansilove9.png own=$NINE_DOT_OWN
    cells=$(same_pixels "$ours" "$theirs" "$work/printed.txt" $dots "$own") || {
      echo "FAIL: $name: $dots-dot cells whose pixels differ from ansilove's: $cells"
      failures=$((failures + 1))
    }
  done
done
echo "whole drawings of $checked corpus files against ansilove, cells and pixels: $failures failed"
[ $failures -eq 0 ]
