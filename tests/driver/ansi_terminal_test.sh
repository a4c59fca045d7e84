#!/usr/bin/env bash
# ANSI text sources converted on a real terminal (tmux panes of 80 x 25): the
# console's ANSI driver draws the art into the screen, so the display file
# written holds the picture, cell for cell what ansi_capture draws of the same
# file on the emulated machine, and byte for byte what the same conversion
# writes headless. Every file of the shared corpus is converted. With standard
# output redirected, and in panes of other sizes, the target is the same, and
# nothing of the art reaches standard output.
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
    for path in "$corpus"/*; do
        name=$(basename "$path")
        [ "$name" = SOURCES.md ] && continue
        cp "$path" . && files+=("$name")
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
sizes=("60 20" "80 24" "200 60")
for size in "${sizes[@]}"; do
    t new-session -d -s "size${size% *}x${size#* }" -x "${size% *}" -y "${size#* }" \
        "cd '$folder' && '$binary' own.ans 'size${size% *}x${size#* }.pvx' 2>'size${size% *}x${size#* }.err'; echo \$? >'done-size${size% *}x${size#* }'"
done

for _ in $(seq 300); do
    left=0
    for ((k = 1; k <= i; k++)); do [ -f "done$k" ] || left=1; done
    [ -f done-redirected ] || left=1
    for size in "${sizes[@]}"; do [ -f "done-size${size% *}x${size#* }" ] || left=1; done
    [ $left = 0 ] && break
    sleep 0.1
done

i=0
for name in "${files[@]}"; do
    i=$((i + 1))
    [ "$(cat "done$i" 2>/dev/null)" = 0 ] || { fail "$name: exit code $(cat "done$i" 2>/dev/null)"; continue; }
    "$capture" "$name" "expected$i.pvx" 2>/dev/null || { fail "$name: ansi_capture failed"; continue; }
    # The capture holds the cells one a record: the display file written is
    # read back by the same tool to compare its cells.
    "$capture" "out$i.pvx" "cells$i.pvx" 2>/dev/null || { fail "$name: ansi_capture of out$i.pvx failed"; continue; }
    cmp -s "cells$i.pvx" "expected$i.pvx" || fail "$name: the terminal conversion differs from the emulated drawing"
    setsid "$binary" "$name" "headless$i.pvx" </dev/null >"printed$i.txt" 2>/dev/null ||
        fail "$name: the headless conversion failed"
    cmp -s "out$i.pvx" "headless$i.pvx" || fail "$name: the headless conversion differs from the terminal's"
    [ -s "printed$i.txt" ] && fail "$name: the headless art reached standard output"
done

for size in "${sizes[@]}"; do
    run="size${size% *}x${size#* }"
    [ "$(cat "done-$run" 2>/dev/null)" = 0 ] || fail "$run: exit code $(cat "done-$run" 2>/dev/null)"
    cmp -s "$run.pvx" out1.pvx || fail "$run: the target differs from the one of an 80 x 25 pane"
done
grep -qxF "vortanex: the terminal showed 60 x 20 of the 80 x 25 screen" size60x20.err ||
    fail "60 x 20: standard error says '$(cat size60x20.err)'"
[ -s size200x60.err ] && fail "200 x 60: standard error says '$(cat size200x60.err)'"

[ "$(cat done-redirected 2>/dev/null)" = 0 ] || fail "redirected: exit code $(cat done-redirected 2>/dev/null)"
[ -s printed.txt ] && fail "redirected: the art reached standard output: $(head -c 80 printed.txt)"
cmp -s redirected.pvx out1.pvx || fail "redirected: the target differs from the conversion on the terminal"

echo "$failures failed"
[ "$failures" -eq 0 ]
