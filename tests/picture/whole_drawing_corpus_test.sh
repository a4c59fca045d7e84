#!/usr/bin/env bash
# Every file of the ANSI art corpus converted to a PNG image: as tall as
# ansilove's rendering of it, and cell by cell the same colours, for the
# files where ansilove reads the art as the PC does. (A drawing that fits the
# screen is the screen: ansilove's rows are compared with its top rows.)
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
  (cd "$work" && "$binary" "$art" art.png </dev/null >/dev/null 2>"$work/errors") || {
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
  figure=$(python3 "$root/tools/png_cells.py" --screen-rows=25 "$work/art.png" "$work/ansilove.png")
  status=$?
  checked=$((checked + 1))
  if [ $status -ne 0 ]; then
    echo "FAIL: $name: ours, ansilove's, cells that differ: $figure"
    failures=$((failures + 1))
  fi
done
echo "whole drawings of $checked corpus files against ansilove: $failures failed"
[ $failures -eq 0 ]
