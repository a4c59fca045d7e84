#!/usr/bin/env bash
# The glyph table of the PNG target against two other renderings of the PC's
# font: ansilove's (all 256 glyphs as binary text, in 8-dot and in 9-dot
# cells) and console-data's 8 x 16 console font def2_8x16.psf, glyph by
# glyph. The glyphs that differ are exactly those that docs/formats.md lists
# ("The glyphs"), each for its reason there: ansilove draws its own font,
# which is not the ROM's in these glyphs, and the console font is a clone's.
#   glyph_table_test.sh BINARY SOURCE_DIR
# Skipped (exit code 77) without python3; each source is skipped without its
# package (ansilove, console-data).
set -uo pipefail
binary=$(realpath "$1")
root=$(realpath "$2")
command -v python3 >/dev/null 2>&1 || { echo "no python3: skipped"; exit 77; }
source "$root/tests/support/script_checks.sh"

# Every glyph once, white on black, as binary text 16 columns wide (a SAUCE
# record of binary text whose file type is 8).
python3 - <<'PY'
cells = bytes(b for code in range(256) for b in (code, 0x0F))
record = b"SAUCE00" + b" " * 35 + b" " * 20 + b" " * 20 + b"20240101"
record += len(cells).to_bytes(4, "little") + bytes([5, 8]) + bytes(8) + bytes([0, 0]) + bytes(22)
open("glyphs.bin", "wb").write(cells + b"\x1a" + record)
PY
"$binary" glyphs.bin ours8.png </dev/null >/dev/null 2>&1 || fail "the 8-dot image of the glyphs"
"$binary" --9 glyphs.bin ours9.png </dev/null >/dev/null 2>&1 || fail "the 9-dot image of the glyphs"

# differing_glyphs OURS.png CELL_WIDTH (ansilove PNG | psf FILE.psf.gz): the
# codes (hexadecimal) whose glyphs differ, in order.
differing_glyphs() {
  python3 - "$root/tools" "$@" <<'PY'
import gzip, sys
sys.path.insert(0, sys.argv[1])
import png_cells
ours_path, width, kind, other = sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5]

def glyphs_of_png(path, cell_width):
    w, h, rows = png_cells.read_png(path)
    out = []
    for code in range(256):
        top, left = 16 * (code // 16), cell_width * (code % 16)
        out.append([tuple(rows[top + y][left + x] != (0, 0, 0) for x in range(cell_width))
                    for y in range(16)])
    return out

def glyphs_of_psf(path):
    data = gzip.open(path).read()
    assert data[:2] == b"\x36\x04" and data[3] == 16, "not a PSF 1 font of 16 rows"
    return [[tuple(bool(data[4 + 16 * code + y] & (0x80 >> x)) for x in range(8))
             for y in range(16)] for code in range(256)]

ours = glyphs_of_png(ours_path, width)
theirs = glyphs_of_png(other, width) if kind == "png" else glyphs_of_psf(other)
print(" ".join("%02X" % code for code in range(256) if ours[code] != theirs[code]))
PY
}

# check_glyphs WHAT GOT EXPECTED
check_glyphs() {
  [ "$2" = "$3" ] || fail "$1: the glyphs that differ are '$2', not '$3'"
}

# The glyphs where ansilove's font is not the ROM's (docs/formats.md).
ANSILOVE_OWN="60 66 76 7C 7E 80 87 8F 90 91 9B 9F A6 A7 AB AC E0 E2 E4 E5 E6 E7 E8 EA ED EE F1 F5 F6 FA FC FD FE"
# In 9-dot cells, also the VGA's own 9 x 16 glyphs, which ansilove does not have.
NINE_DOT_OWN="1D 30 4D 54 56 57 58 59 5A 60 66 6D 76 77 78 7C 7E 80 87 8F 90 91 9B 9D 9E 9F A6 A7 AB AC E0 E2 E4 E5 E6 E7 E8 EA ED EE F1 F5 F6 FA FC FD FE"
# The glyphs where console-data's def2_8x16 is not the VGA's.
CONSOLE_FONT_OWN="2D 30 40 91 E0 E2 E3 E4 E5 E7 E8 E9 EA ED EE F4"

if command -v ansilove >/dev/null 2>&1; then
  ansilove -q -t bin -c 16 -f 80x25 -b 8 -o ansilove8.png glyphs.bin >/dev/null 2>&1 ||
    fail "ansilove could not draw the glyphs"
  ansilove -q -t bin -c 16 -f 80x25 -b 9 -o ansilove9.png glyphs.bin >/dev/null 2>&1 ||
    fail "ansilove could not draw the glyphs in 9-dot cells"
  check_glyphs "ansilove, 8-dot" "$(differing_glyphs ours8.png 8 png ansilove8.png)" "$ANSILOVE_OWN"
  check_glyphs "ansilove, 9-dot" "$(differing_glyphs ours9.png 9 png ansilove9.png)" "$NINE_DOT_OWN"
else
  echo "no ansilove: its rendering is not compared"
fi

console_font=/usr/share/consolefonts/def2_8x16.psf.gz
if [ -e "$console_font" ]; then
  check_glyphs "console-data's def2_8x16" "$(differing_glyphs ours8.png 8 psf "$console_font")" \
    "$CONSOLE_FONT_OWN"
else
  echo "no console-data: its font is not compared"
fi

# The list in docs/formats.md is the same.
for list in "$ANSILOVE_OWN" "$CONSOLE_FONT_OWN"; do
  for code in $list; do
    grep -q "| $code |" "$root/docs/formats.md" || fail "docs/formats.md does not list glyph $code"
  done
done

[ "$failures" -eq 0 ] && echo "all glyph table checks passed"
exit "$failures"
