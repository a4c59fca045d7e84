#!/usr/bin/env bash
# The whole drawing of every text of the ANSI art corpus, and of pieces made
# here (a scroll in a colour, short art, an animation that clears or homes
# the cursor), against a model of the PC's console: tools/console_model.py,
# a console of its own in Python (an 80 x 25 screen that scrolls, the rows
# that scroll off kept, the whole drawing's rule) that shares no code with
# the program. The model's cells are written as binary text of 80 columns
# with the art's SAUCE record (its iCE flag set where the art asks for iCE
# colours with ESC [ ? 33 h); the program's PNG image, HTML page and
# --print of the art are then those of that binary text, byte for byte
# (the page's title aside, which is the source's name where there is no
# SAUCE title): the same cells, drawn by the same encoders.
#   whole_drawing_model_test.sh BINARY SOURCE_DIR
# Skipped (exit code 77) without python3; the corpus is left out without it.
set -uo pipefail
binary=$(realpath "$1")
root=$(realpath "$2")
corpus=${VORTANEX_ANSI_CORPUS:-$root/../shared/corpus/ansi}
command -v python3 >/dev/null 2>&1 || { echo "no python3: skipped"; exit 77; }
source "$root/tests/support/script_checks.sh"
model=$root/tools/console_model.py

# Where two printed texts differ, for a message: their rows, and the first
# row that differs in each as plain text (blanks as '.').
tell_difference() {
  python3 - "$@" <<'PY'
import re, sys
model, ours = (open(path, encoding="utf-8").read().split("\n")[:-1] for path in sys.argv[1:3])
plain = lambda line: re.sub("\x1b\\[[0-9;]*m", "", line).replace(" ", ".")
row = next(r for r in range(max(len(model), len(ours)))
           if r >= len(model) or r >= len(ours) or model[r] != ours[r])
show = lambda rows: plain(rows[row]) if row < len(rows) else "(none)"
same = row < min(len(model), len(ours)) and show(model) == show(ours)
print("%d rows, the model's %d; row %d%s, the model's and ours:\n  %s\n  %s"
      % (len(ours), len(model), row + 1, " (its colours)" if same else "", show(model), show(ours)))
PY
}

# check WHAT FILE: the PNG, the page and the printed text of FILE against
# those of the model's cells.
check() {
  local what=$1
  rm -rf ours model && mkdir ours model
  cp "$2" ours/art.ans
  python3 "$model" ours/art.ans --bin model/art.bin || { fail "$what: the model failed"; return; }
  local side
  for side in ours model; do
    local source=art.ans
    [ $side = model ] && source=art.bin
    (cd $side && "$binary" "$source" art.png && "$binary" "$source" art.html &&
      "$binary" --print "$source" >art.txt) </dev/null >/dev/null 2>$side/errors ||
      { fail "$what: $side: $(cat $side/errors)"; return; }
    sed -i 's|<title>.*</title>||' $side/art.html
  done
  if ! cmp -s ours/art.txt model/art.txt; then
    fail "$what: --print: $(tell_difference model/art.txt ours/art.txt)"
    return
  fi
  cmp -s ours/art.png model/art.png || fail "$what: the PNG image is not the model's"
  cmp -s ours/art.html model/art.html || fail "$what: the HTML page is not the model's"
}

# Pieces made here: each a case of the rule.
lines() { # lines N: N numbered lines, each ended by CR LF
  local n
  for ((n = 1; n <= $1; n++)); do printf 'line %d\r\n' $n; done
}
{ lines 24; printf '\033[44m\r\n\r\n\r\n\r\n\r\n\032'; } >five-blue.ans
printf '\033[1;33mone line\r\n' >one-line.ans
printf '\033[31mshort\r\n\033[0mart\r\n\r\n\r\n' >short.ans
printf '\r\n\r\n\r\n' >blank.ans
{ lines 40; printf '\033[2J\033[32mthe last frame\r\n'; } >cleared.ans
{ lines 40; printf '\033[H\033[35mover the top\r\n'; } >homed.ans
{ lines 40; printf '\033[1;1H\032'; } >parked.ans
{ printf '\033[2J'; for f in 1 2 3; do printf '\033[H'; lines 26; done; } >frames.ans
for piece in five-blue one-line short blank cleared homed parked frames; do
  check "$piece" $piece.ans
done
# What the model gives for them, as the manual says.
rows_of() { python3 "$model" "$1" --rows | wc -l; }
[ "$(rows_of five-blue.ans)" = 30 ] || fail "five blue rows: the model does not keep them"
[ "$(rows_of one-line.ans)" = 1 ] || fail "one line: the model gives $(rows_of one-line.ans) rows"
[ "$(rows_of blank.ans)" = 1 ] || fail "a blank drawing: not one row"
[ "$(rows_of cleared.ans)" = 1 ] || fail "a clear: the rows before it stay"
[ "$(rows_of homed.ans)" = 24 ] || fail "a home and a frame over it: the rows before it stay"
[ "$(rows_of parked.ans)" = 40 ] || fail "a home with nothing after it: the rows are lost"
[ "$(rows_of frames.ans)" = 26 ] || fail "three frames of 26 rows: not the last one"

checked=0
if [ -d "$corpus" ]; then
  for file in "$corpus"/*; do
    name=$(basename "$file")
    case $name in SOURCES.md | *.bin | *.BIN) continue ;; esac # binary text has its own size
    check "$name" "$file"
    checked=$((checked + 1))
  done
else
  echo "no corpus at $corpus: only the pieces made here"
fi
echo "whole drawings of $checked corpus files and 8 pieces against the console's model: $failures failed"
exit "$failures"
