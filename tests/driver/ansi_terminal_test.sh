#!/usr/bin/env bash
# ANSI text sources converted with standard output on a real terminal (tmux
# panes of 80 x 25): the console's ANSI driver draws the art into the screen,
# so the display file written holds the picture, cell for cell what
# ansi_capture draws of the same file on the emulated machine. With standard
# output redirected the text goes to the file and the target receives the
# cleared screen.
# Usage: bash ansi_terminal_test.sh BINARY SOURCE_DIR
set -u
if ! command -v tmux >/dev/null 2>&1; then
    echo "tmux is not installed: the terminal conversions are skipped"
    exit 0
fi
binary=$(realpath "$1")
source_dir=$(realpath "$2")
capture=$(dirname "$binary")/ansi_capture
corpus=$source_dir/../shared/corpus/ansi
source "$source_dir/tests/support/script_checks.sh"

socket="vortanex-ansi-$$"
t() { tmux -L "$socket" -f /dev/null "$@"; }
trap 't kill-server >/dev/null 2>&1; rm -rf "$folder"' EXIT

# Art of our own, so that the test runs without the shared corpus too.
printf '\033[2J\033[1;33;44mYellow on blue\033[0m\r\n\033[5;10H\033[31mred at 5;10\033[s\r\n\033[u!\tTAB\033[K\r\nlast\r\n' >own.ans
cp own.ans "own copy.ans"
files=(own.ans)
if [ -d "$corpus" ]; then
    for name in bs-ansilove.ans shd-zb.ans xk-polit.ans CONFSCR.ANS MATRIX.ANS "us-eto orange.ans" rad-PIRANHA.ANS; do
        [ -f "$corpus/$name" ] && cp "$corpus/$name" . && files+=("$name")
    done
fi

# Each conversion in a pane of its own, all at once (each holds two seconds).
i=0
for name in "${files[@]}"; do
    i=$((i + 1))
    t new-session -d -s "c$i" -x 80 -y 25 \
        "cd '$folder' && '$binary' '$name' 'out$i.pvx'; echo \$? >'done$i'"
done
t new-session -d -s redirected -x 80 -y 25 \
    "cd '$folder' && '$binary' 'own copy.ans' redirected.pvx >printed.txt; echo \$? >done-redirected"

for _ in $(seq 300); do
    left=0
    for ((k = 1; k <= i; k++)); do [ -f "done$k" ] || left=1; done
    [ -f done-redirected ] || left=1
    [ $left = 0 ] && break
    sleep 0.1
done

i=0
for name in "${files[@]}"; do
    i=$((i + 1))
    [ "$(cat "done$i" 2>/dev/null)" = 0 ] || { fail "$name: exit code $(cat "done$i" 2>/dev/null)"; continue; }
    "$capture" "$name" "expected$i.pvx" 2>/dev/null || { fail "$name: ansi_capture failed"; continue; }
    cmp -s "out$i.pvx" "expected$i.pvx" || fail "$name: the terminal conversion differs from the emulated drawing"
done

[ "$(cat done-redirected 2>/dev/null)" = 0 ] || fail "redirected: exit code $(cat done-redirected 2>/dev/null)"
cmp -s printed.txt <(head -c -1 "own copy.ans") || fail "redirected: the text did not go to the file as it is"
(printf '\xEA\x03\x50\x19\0\0\0\0\0\0'; for _ in $(seq 2000); do printf ' \x0F'; done) >cleared.pvx
cmp -s redirected.pvx cleared.pvx || fail "redirected: the target is not the cleared screen"

echo "$failures failed"
[ "$failures" -eq 0 ]
