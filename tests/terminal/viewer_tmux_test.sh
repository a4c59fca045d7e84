#!/usr/bin/env bash
# The viewer in a real terminal (tmux panes): a tall piece of the corpus opens
# at its top, End shows its last rows, Home its first, Page Down moves one
# screen, the wheel three rows, each row as --print draws it; n and p move
# between three files, a missing one is skipped with its reason; q and Esc give
# the terminal back as it was (settings, screen, cursor, mouse reports);
# --baud takes the time of the bytes, a key ends a slow one at once and one q
# leaves it; in a pane of 140 columns the status row is the pane's width; a
# resize paints a window of the new size; Ctrl-Z and fg, Ctrl-C; no processor
# time while it waits.
# Usage: bash viewer_tmux_test.sh BINARY SOURCE_DIR
set -u
if ! command -v tmux >/dev/null 2>&1; then
    echo "tmux is not installed: the viewer's terminal tests are skipped"
    exit 0
fi
binary=$(realpath "$1")
root=$(realpath "$2")
corpus=${VORTANEX_ANSI_CORPUS:-$root/../shared/corpus/ansi}
source "$root/tests/support/script_checks.sh"
source "$root/tests/support/tmux_pane.sh"

ln -s "$binary" vx
# A tall piece of the corpus (copied: the corpus is never written), or the
# copy of one in samples/ where there is no corpus.
if [ -f "$corpus/us-orwell.ans" ]; then
    cp "$corpus/us-orwell.ans" tall.ans
else
    cp "$root/samples/bs-alove.ans" tall.ans
fi
chmod u+w tall.ans
printf '\033[1;33;44msecond piece\033[0m\r\n' >b.ans
printf '\033[1;37;41mthird piece\033[0m\r\n' >c.ans
# Each row of the tall piece as --print draws it, without its colours.
"$binary" --print tall.ans | sed -e 's/\x1b\[[0-9;]*m//g' -e 's/ *$//' >tall.rows
rows=$(wc -l <tall.rows)
[ "$rows" -gt 48 ] || fail "the tall piece has $rows rows"
stty_before=$folder/stty.before

mouse_reports() { [ "$(t display-message -p -t test '#{mouse_any_flag}#{mouse_sgr_flag}')" = "$1" ]; }
# Whether the pane's top 24 rows are rows FIRST to FIRST + 23 of the piece.
window_from() { [ "$(pane | head -24)" = "$(sed -n "$1,$(($1 + 23))p" tall.rows)" ]; }
# Waits until the status row says these rows and the window shows them.
expect_window() {
    local first=$1 last=$(($1 + 23))
    wait_until 'pane_has "rows $first-$last of $rows" && window_from $first' ||
        fail "$label: not rows $first-$last:"$'\n'"$(pane)"$'\n'"expected:"$'\n'"$(sed -n "$first,${last}p" tall.rows)"
}
# Milliseconds since the epoch.
now_ms() { date +%s%3N; }

label="the viewer in a pane of 80 x 25"
start_pane 80 25
t send-keys -t test "stty -a >'$stty_before'" Enter
wait_until '[ -s "$stty_before" ]'
type_command "./vx --view tall.ans b.ans c.ans; echo \"rc=\$?\""
wait_until 'alternate_on 1' || fail "$label: the terminal was not taken over"
label="a tall piece opens at its top"
expect_window 1
pane | tail -1 | grep -qF "file 1 of 3" || fail "$label: the status row reads '$(pane | tail -1)'"
cursor_shown 0 || fail "$label: the cursor shows over the picture"
mouse_reports 11 || fail "$label: the wheel's reports are not on"
label="End"
t send-keys -t test End
expect_window $((rows - 23))
label="Home"
t send-keys -t test Home
expect_window 1
label="Page Down"
t send-keys -t test PageDown
expect_window 25
label="the mouse wheel"
t send-keys -t test -l $'\e[<65;10;10M'
expect_window 28
label="Up"
t send-keys -t test Up
expect_window 27

label="n and p"
t send-keys -t test n
wait_until 'pane_has "second piece" && pane_has "file 2 of 3"' || fail "$label: n did not show b.ans"
t send-keys -t test n
wait_until 'pane_has "third piece" && pane_has "file 3 of 3"' || fail "$label: n did not show c.ans"
t send-keys -t test p
wait_until 'pane_has "second piece" && pane_has "file 2 of 3"' || fail "$label: p did not show b.ans"
t send-keys -t test Left
expect_window 1

label="q gives the terminal back"
t send-keys -t test q
wait_until 'pane_has "rc="' || fail "$label: q did not end the viewer"
alternate_on 0 || fail "$label: still on the alternate screen"
cursor_shown 1 || fail "$label: the cursor stayed hidden"
mouse_reports 00 || fail "$label: the mouse reports stayed on"
rows_after_before "rc=0" "$"
t send-keys -t test "stty -a >stty.after" Enter
wait_until '[ -s stty.after ]'
diff "$stty_before" stty.after >/dev/null || fail "$label: stty -a differs: $(diff "$stty_before" stty.after | tr '\n' ' ')"

label="a missing file among three"
start_pane 80 25
type_command "./vx --view b.ans missing.ans c.ans; echo \"rc=\$?\""
wait_until 'alternate_on 1 && pane_has "second piece"' || fail "$label: the first file did not show"
t send-keys -t test n
wait_until 'pane_has "missing.ans: No such file or directory; skipped" && pane_has "file 3 of 3"' ||
    fail "$label: the status row reads '$(pane | tail -1)'"
[ "$(pane | head -1)" = "third piece" ] || fail "$label: the next file is not shown: '$(pane | head -1)'"
t send-keys -t test Escape # Esc alone leaves
wait_until 'pane_has "rc="' || fail "$label: Esc did not end the viewer"
rows_after_before "vortanex: missing.ans: No such file or directory" "rc=1" "$"

label="--baud at a high rate"
# 2,400 bytes, of which 2,399 are drawn: 2.499 seconds at 9600 bits a second.
for n in $(seq 30); do printf 'line %-73s\r\n' "$n"; done >short.ans
[ "$(wc -c <short.ans)" -eq 2400 ] || fail "$label: short.ans is not 2400 bytes"
start_pane 80 25
type_command "./vx --view --baud 9600 short.ans; echo \"rc=\$?\""
started=$(now_ms)
wait_until 'pane_has "9600 bit/s"' || fail "$label: the playback did not show"
wait_until '! pane_has "bit/s" && pane_has "rows 7-30 of 30"' ||
    fail "$label: the playback did not end where the drawing ends:"$'\n'"$(pane)"
took=$(($(now_ms) - started))
echo "2,400 bytes at 9600 bit/s took $took ms"
[ "$took" -ge 2450 ] || fail "$label: it took $took ms, less than the bytes take"
[ "$took" -lt 25000 ] || fail "$label: it took $took ms"
pane | grep -qxF "line 30" || fail "$label: the last line is not shown"
t send-keys -t test q
wait_until 'pane_has "rc=0"' || fail "$label: q did not end the viewer"

label="a key ends a slow playback at once"
type_command "./vx --view --baud 300 tall.ans; echo \"rc=\$?\""
wait_until 'pane_has "300 bit/s"' || fail "$label: the playback did not show"
t send-keys -t test x
wait_until '! pane_has "bit/s" && pane_has "rows $((rows - 23))-$rows of $rows"' ||
    fail "$label: the key did not end the playback:"$'\n'"$(pane)"
window_from $((rows - 23)) || fail "$label: the end of the piece is not shown"

label="no processor time while it waits"
shell=$(t display-message -p -t test '#{pane_pid}')
viewer=$(tr -d ' ' <"/proc/$shell/task/$shell/children")
# Its user and system time so far, in clock ticks.
ticks() { awk '{print $14 + $15}' "/proc/$viewer/stat"; }
before_ticks=$(ticks)
[ -n "$before_ticks" ] || fail "$label: no viewer process found"
sleep 2
after_ticks=$(ticks)
[ $((after_ticks - before_ticks)) -le 2 ] ||
    fail "$label: $((after_ticks - before_ticks)) ticks in two seconds of waiting"
t send-keys -t test q
wait_until 'pane_has "rc=0"' || fail "$label: q did not end the viewer"

label="q leaves a slow playback at once"
type_command "./vx --view --baud 300 tall.ans; echo \"rc=\$?\""
wait_until 'pane_has "300 bit/s"' || fail "$label: the playback did not show"
t send-keys -t test q
wait_until 'pane_has "rc=0"' || fail "$label: one q did not end the viewer:"$'\n'"$(pane)"
alternate_on 0 || fail "$label: still on the alternate screen"

label="a pane of 140 columns"
start_pane 140 25
type_command "./vx --view tall.ans; echo \"rc=\$?\""
expect_window 1
status=$(pane | tail -1)
# The status row reaches the last column but one (a blank ends it).
[ "${#status}" -eq 139 ] || fail "$label: the status row is ${#status} columns: '$status'"
case $status in
" tall.ans  "*"file 1 of 1"*"  h: keys") ;;
*) fail "$label: the status row reads '$status'" ;;
esac
if [ -f "$corpus/us-orwell.ans" ]; then
    [[ $status == *'"Orwell" by Otium, Cthulu (Galza)'* ]] ||
        fail "$label: no title, author and group in '$status'"
fi
t send-keys -t test q
wait_until 'pane_has "rc=0"' || fail "$label: q did not end the viewer"

label="a resize"
start_pane 80 25
type_command "./vx --view tall.ans; echo \"rc=\$?\""
expect_window 1
t resize-window -t test -x 60 -y 20
wait_until 'pane_has "rows 1-19 of $rows, columns 1-60 of 80"' ||
    fail "$label: the window is not the new size's:"$'\n'"$(pane)"
[ "$(pane | head -1)" = "$(head -1 tall.rows | cut -c1-60 | sed 's/ *$//')" ] ||
    fail "$label: the first row reads '$(pane | head -1)'"
t send-keys -t test q
wait_until 'pane_has "rc=0"' || fail "$label: q did not end the viewer"

if [ -n "${VORTANEX_UNDER_VALGRIND:-}" ]; then
    echo "Ctrl-Z is not checked under valgrind"
else
    label="Ctrl-Z and fg in the viewer"
    start_pane 80 25
    type_command "./vx --view tall.ans"
    expect_window 1
    t send-keys -t test End
    expect_window $((rows - 23))
    t send-keys -t test C-z
    wait_until 'alternate_on 0 && pane_has "Stopped"' || fail "$label: the stop did not give the screen back"
    mouse_reports 00 || fail "$label: the mouse reports stayed on while stopped"
    cursor_shown 1 || fail "$label: the cursor stayed hidden while stopped"
    t send-keys -t test "stty -a >stty.stopped; fg" Enter
    wait_until 'alternate_on 1' || fail "$label: fg did not take the terminal again"
    expect_window $((rows - 23))
    mouse_reports 11 || fail "$label: the wheel's reports are not on again"
    diff "$stty_before" stty.stopped >/dev/null || fail "$label: stty -a differs while stopped"
    t send-keys -t test q
    wait_until 'alternate_on 0' || fail "$label: q did not end the viewer after fg"
fi

label="Ctrl-C in the viewer"
start_pane 80 25
type_command "./vx --view tall.ans"
expect_window 1
t send-keys -t test C-c
wait_until 'alternate_on 0' || fail "$label: still on the alternate screen"
mouse_reports 00 || fail "$label: the mouse reports stayed on"
cursor_shown 1 || fail "$label: the cursor stayed hidden"
t send-keys -t test "echo \"rc=\$?\"; stty -a >stty.interrupted" Enter
wait_until 'pane_has "rc=130" && [ -s stty.interrupted ]' || fail "$label: the run did not end with 130"
diff "$stty_before" stty.interrupted >/dev/null || fail "$label: stty -a differs"

if [ "$failures" -gt 0 ]; then
    echo "$failures failed checks"
    exit 1
fi
echo "all viewer checks passed"
