#!/usr/bin/env bash
# The HTML page in a real browser (Debian's headless Chromium): its
# screenshot, at the PNG image's size, is the PNG image pixel for pixel, for
# every file of the ANSI art corpus and for a picture whose first row is
# blank; so with 9-dot cells, --scale 2 and the EGA's font; with
# --embed-font, also where the machine has no font at all (an empty
# fontconfig), where the page without its font is not; in the DOS aspect
# (which the browser stretches smoothly) every cell's commonest colour is
# one of the PNG cell's colours.
#   html_browser_test.sh BINARY SOURCE_DIR
# Skipped (exit code 77) without chromium, the fonts of fonts-pc or python3.
set -uo pipefail
binary=$(realpath "$1")
root=$(realpath "$2")
corpus=${VORTANEX_ANSI_CORPUS:-$root/../shared/corpus/ansi}
command -v chromium >/dev/null 2>&1 || { echo "no chromium: skipped"; exit 77; }
command -v python3 >/dev/null 2>&1 || { echo "no python3: skipped"; exit 77; }
[ -n "$(fc-list "Px IBM VGA8" 2>/dev/null)" ] || { echo "fonts-pc is not installed: skipped"; exit 77; }
source "$root/tests/support/script_checks.sh"

# screenshot PAGE IMAGE.png WIDTH HEIGHT: the page as Chromium shows it in a
# window of that size, in a profile of its own, once it has loaded what it
# holds (a font it carries is loaded after the page: without the budget of
# virtual time the shot could come first).
screenshot() {
  local profile sandbox=()
  profile=$(mktemp -d)
  [ "$(id -u)" = 0 ] && sandbox=(--no-sandbox)
  chromium --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$profile" "${sandbox[@]}" \
    --hide-scrollbars --force-device-scale-factor=1 --virtual-time-budget=10000 --window-size="$3,$4" \
    --screenshot="$2" "file://$1" </dev/null >/dev/null 2>&1
  rm -rf "$profile"
  [ -s "$2" ]
}

# compare MODE OURS.png SHOT.png: "same" (every pixel) or "cells" (the DOS
# aspect: each cell's commonest colour is one of the PNG cell's); prints
# the sizes and what differs, and fails when it does.
compare() {
  python3 - "$root/tools" "$@" <<'PY'
import sys
from collections import Counter
sys.path.insert(0, sys.argv[1])
import png_cells
SHORTEST_WINDOW = 400
mode, ours, shot = sys.argv[2], png_cells.read_png(sys.argv[3]), png_cells.read_png(sys.argv[4])
# A short picture is shot in a taller window (the browser's least): its top rows.
if shot[0] == ours[0] and shot[1] > ours[1] and ours[1] < SHORTEST_WINDOW:
    shot = (shot[0], ours[1], shot[2][:ours[1]])
sizes = "%dx%d, the page %dx%d" % (ours[0], ours[1], shot[0], shot[1])
if ours[:2] != shot[:2]:
    print(sizes)
    sys.exit(1)
width, height, a, b = ours[0], ours[1], ours[2], shot[2]
if mode == "same":
    wrong = sum(1 for y in range(height) if a[y] != b[y] for x in range(width) if a[y][x] != b[y][x])
    print("%s: %d pixels differ" % (sizes, wrong))
    sys.exit(1 if wrong else 0)
cell_height = 16 * 6 / 5
wrong = 0
for row in range(int(height / cell_height)):
    top, bottom = int(row * cell_height) + 1, int((row + 1) * cell_height) - 1
    for left in range(0, width, 8):
        theirs = Counter(b[y][x] for y in range(top, bottom) for x in range(left, left + 8))
        if theirs.most_common(1)[0][0] not in {a[y][x] for y in range(top, bottom)
                                              for x in range(left, left + 8)}:
            wrong += 1
print("%s: %d cells differ" % (sizes, wrong))
sys.exit(1 if wrong else 0)
PY
}

# check WHAT MODE SOURCE [OPTION...]: the PNG and the page of SOURCE with the
# options, compared in the browser.
check() {
  local what=$1 mode=$2 source=$3
  shift 3
  rm -f ours.png ours.html shot.png
  "$binary" "$@" "$source" ours.png </dev/null >/dev/null 2>&1 &&
    "$binary" "$@" "$source" ours.html </dev/null >/dev/null 2>&1 ||
    { fail "$what: the conversions failed"; return; }
  local size
  # Headless Chromium draws a window lower than about 200 pixels otherwise:
  # a shorter picture is shot in a window 400 pixels high.
  size=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); w, h = struct.unpack(">II", d[16:24]); print(w, max(h, 400))' ours.png)
  # A busy machine can give the shot before the page's own font has loaded
  # (a font it carries is decoded after the page is laid out): a page that
  # differs is shot again, eight times in all (under a heavy load about every
  # other shot came too early), and what a page shows for good differs each
  # time.
  local result attempt
  for attempt in 1 2 3 4 5 6 7 8; do
    screenshot "$PWD/ours.html" "$PWD/shot.png" $size || { fail "$what: no screenshot"; return; }
    result=$(compare "$mode" ours.png shot.png) && return
  done
  fail "$what: $result"
}

# A blank first row, then the art.
printf '\r\n\033[1;33;44m Second row \033[0m\r\n\033[31m\333\262\261\260 \304\305\304\r\n' >first.ans
check "a blank first row" same first.ans
check "9-dot cells" same first.ans --9
check "scale 2" same first.ans --scale 2
check "the EGA's font" same first.ans --font "IBM EGA"
check "the DOS aspect" cells first.ans --aspect dos

# With no font installed at all: the page that carries its font is the PNG,
# the page that does not falls back to another font.
mkdir -p nofonts
printf '<?xml version="1.0"?>\n<fontconfig><cachedir>%s/nofonts</cachedir></fontconfig>\n' "$PWD" \
  >nofonts/fonts.conf
export FONTCONFIG_FILE=$PWD/nofonts/fonts.conf
check "the page that carries its font, no font installed" same first.ans --embed-font
"$binary" first.ans bare.html </dev/null >/dev/null 2>&1
screenshot "$PWD/bare.html" "$PWD/bare.png" 640 400 &&
  compare same ours.png bare.png >/dev/null && fail "without its font the page still showed the VGA's glyphs"
unset FONTCONFIG_FILE

# Whether a file's SAUCE record asks for the DOS aspect (flags, bits 3-4: 01),
# which its image and page then have. Such a file is compared in square
# pixels: the browser's smooth stretch of a whole drawing of real art blends
# thin lines into colours of neither cell, and the stretched page is checked
# on the picture made here.
asks_for_dos_aspect() {
  python3 - "$1" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
record = data[-128:]
sys.exit(0 if len(data) >= 128 and record[:7] == b"SAUCE00" and record[105] & 0x18 == 0x08 else 1)
PY
}

checked=0
if [ -d "$corpus" ]; then
  for file in "$corpus"/*; do
    name=$(basename "$file")
    [ "$name" = SOURCES.md ] && continue
    art=art.ans
    case $name in *.bin | *.BIN) art=art.bin ;; esac
    cp "$file" "$art"
    aspect=()
    asks_for_dos_aspect "$art" && aspect=(--aspect square)
    check "$name" same "$art" "${aspect[@]}"
    checked=$((checked + 1))
  done
else
  echo "no corpus at $corpus: only the pictures made here"
fi

echo "pages of $checked corpus files and 6 pictures made here in Chromium: $failures failed"
exit "$failures"
