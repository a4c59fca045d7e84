#!/usr/bin/env bash
# The program in a real terminal: a tmux pane of 80 x 25 (and smaller ones)
# running an interactive shell. Checks that show and help mode take the pane
# over and show the picture's characters and colours, that a key ends them,
# that the pane then shows what it showed before with the messages on the rows
# where they belong, that a smaller pane shows the top-left part of the screen
# and says so afterwards, that the picture left by a target that cannot be
# created stays on the normal screen, that SCREEN reads the pane in tmux (wide
# glyphs in two cells, combining accents on their letter) and is refused where
# the screen cannot be read, that a run started in the background takes the
# keyboard after fg, and that Ctrl-C and Ctrl-Z leave the terminal in its
# normal state, and so do SIGTERM, SIGHUP and a crash signal.
# Usage: bash terminal_tmux_test.sh BINARY SOURCE_DIR
set -u
if ! command -v tmux >/dev/null 2>&1; then
    echo "tmux is not installed: the terminal tests are skipped"
    exit 0
fi
binary=$(realpath "$1")
support=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../support")
source "$support/script_checks.sh"
source "$support/tmux_pane.sh"

# Starts show mode on the picture and waits until the pane shows it.
show_picture() {
    type_command "$1"
    wait_until 'alternate_on 1 && pane_has "YELLOW ON BLUE"' || fail "$label: the picture did not show"
}

# A short name for the program, so that command lines fit on one row.
ln -s "$binary" vx

# A colour-code picture: colours, the box and block characters, the control range.
printf '@1E@ YELLOW ON BLUE @4F@ WHITE ON RED @CE@BLINK@07@\r\n@0A@\x01\x02\x03 \xC9\xCD\xBB \xDB\xB1\xB0 \xE3\xF8\r\n' >pic.txt
: >empty.txt
stty_before=$folder/stty.before

label="show mode"
start_pane 80 25
t send-keys -t test "printf 'first line\nsecond line\n'; stty -a >'$stty_before'" Enter
wait_until 'pane_has "second line"'
show_picture "./vx pic.txt /c; echo \"rc=\$?\""
pane | grep -qxF ' YELLOW ON BLUE  WHITE ON RED BLINK' || fail "$label: the first row reads '$(pane | head -1)'"
pane | grep -qxF '☺☻♥ ╔═╗ █▒░ π°' ||
    fail "$label: the second row reads '$(pane | sed -n 2p)'"
coloured=$(t capture-pane -p -e -t test | head -2)
case $coloured in *'[93m'*'[44m'*) ;; *) fail "$label: no bright yellow on blue in: $coloured" ;; esac
case $coloured in *'[97m'*'[41m'*) ;; *) fail "$label: no bright white on red in: $coloured" ;; esac
case $coloured in *'[92m'*) ;; *) fail "$label: no bright green in: $coloured" ;; esac
case $coloured in *'[5m'*BLINK*) ;; *) fail "$label: no blinking text in: $coloured" ;; esac
cursor_shown 0 || fail "$label: the cursor shows over the picture"
t send-keys -t test q
wait_until 'pane_has "rc="' || fail "$label: the key did not end show mode"
alternate_on 0 || fail "$label: still on the alternate screen"
cursor_shown 1 || fail "$label: the cursor stayed hidden"
rows_after_before "rc=0" "$"

label="help mode"
type_command "./vx; echo \"rc=\$?\""
wait_until 'alternate_on 1 && pane_has "VORTANEX"' || fail "$label: the help screen did not show"
# A key that sends a sequence is one key: none of it is left for the shell,
# whose prompt would otherwise fetch the last command back.
t send-keys -t test Up
wait_until 'pane_has "rc=1"' || fail "$label: the key did not end help mode"
alternate_on 0 || fail "$label: still on the alternate screen"
rows_after_before "rc=1" "$"

label="a message after the screen is given back"
# The message, its line ended for the prompt, and the file and cause on standard error.
type_command "./vx empty.txt /c; echo \"rc=\$?\""
wait_until 'pane_has "rc=1"' || fail "$label: the run did not end"
rows_after_before "VORTANEX reports error allocating memory!" \
    "vortanex: empty.txt: the file is empty" "rc=1" "$"

# Checks that a run ended by a signal gave the terminal back and ended with CODE.
given_back_after_signal() {
    local code=$1
    wait_until 'alternate_on 0' || fail "$label: still on the alternate screen"
    cursor_shown 1 || fail "$label: the cursor stayed hidden"
    t send-keys -t test "echo \"rc=\$?\"; stty -a >'$folder/stty.$code'" Enter
    wait_until 'pane_has "rc=$code"' || fail "$label: the run did not end with $code"
    wait_until '[ -s "$folder/stty.$code" ]'
    diff "$stty_before" "$folder/stty.$code" >/dev/null ||
        fail "$label: stty -a differs: $(diff "$stty_before" "$folder/stty.$code" | tr '\n' ' ')"
    pane | grep -qF "YELLOW" && fail "$label: the picture is left on the normal screen"
}

label="Ctrl-C in show mode"
# The shell drops the rest of a command line when a job dies of SIGINT, so
# the exit code is asked for on a line of its own.
show_picture "./vx pic.txt /c"
t send-keys -t test C-c
given_back_after_signal 130

# SIGTERM, SIGHUP and a crash signal give the terminal back as well.
for signal in TERM HUP SEGV; do
    label="SIG$signal in show mode"
    start_pane 80 25
    show_picture "./vx pic.txt /c"
    shell=$(t display-message -p -t test '#{pane_pid}')
    kill -"$signal" $(cat "/proc/$shell/task/$shell/children") || fail "$label: no program to signal"
    given_back_after_signal $(($(kill -l "$signal") + 128))
done

# Checks that what the shell printed while the program was stopped stays above
# the rest: the stop, then the line of fg (a pattern), then rc=CODE.
shell_lines_kept() {
    local stopped_row fg_row rc_row
    stopped_row=$(pane | grep -n "Stopped" | head -1 | cut -d: -f1)
    fg_row=$(pane | grep -n -- "$1" | head -1 | cut -d: -f1)
    rc_row=$(pane | grep -n "^rc=$2" | head -1 | cut -d: -f1)
    [ -n "$stopped_row" ] && [ -n "$fg_row" ] && [ -n "$rc_row" ] && [ "$stopped_row" -lt "$fg_row" ] &&
        [ "$fg_row" -lt "$rc_row" ] ||
        fail "$label: the shell's lines were overwritten after fg:"$'\n'"$(pane)"
}

if [ -n "${VORTANEX_UNDER_VALGRIND:-}" ]; then
    # Under valgrind a program that raises SIGTSTP to stop does not stop.
    echo "Ctrl-Z is not checked under valgrind"
else
    label="Ctrl-Z in show mode"
    start_pane 80 25
    show_picture "./vx pic.txt /c"
    t send-keys -t test C-z
    wait_until 'alternate_on 0 && pane_has "Stopped"' || fail "$label: the stop did not give the screen back"
    cursor_shown 1 || fail "$label: the cursor stayed hidden while stopped"
    t send-keys -t test "stty -a >'$folder/stty.stopped'; fg" Enter
    wait_until 'alternate_on 1 && pane_has "YELLOW ON BLUE"' || fail "$label: fg did not show the picture again"
    diff "$stty_before" "$folder/stty.stopped" >/dev/null || fail "$label: stty -a differs while stopped"
    t send-keys -t test q
    wait_until 'alternate_on 0' || fail "$label: the key did not end show mode after fg"
    t send-keys -t test 'echo "rc=$?"' Enter
    wait_until 'pane_has "rc=0"' || fail "$label: the run did not end with 0"
    shell_lines_kept "; fg" 0
fi

if [ -n "${VORTANEX_UNDER_VALGRIND:-}" ]; then
    echo "a start in the background is not checked under valgrind"
else
    # Started in the background of the shell, the program stops when it takes
    # the keyboard; after fg it takes it for real: one key, unechoed, ends the
    # run, and the shell's lines stay above what comes after.
    for mode in "show" "help"; do
        label="$mode mode started in the background"
        start_pane 80 25
        if [ "$mode" = show ]; then
            command_line="./vx pic.txt /c &"
            shown="YELLOW ON BLUE"
            code=0
        else
            command_line="./vx &"
            shown="VORTANEX"
            code=1
        fi
        type_command "$command_line"
        wait_until 'pane | grep -q "^\[1\] [0-9]*$"' || fail "$label: the shell did not start the job"
        job=$(pane | sed -n 's/^\[1\] \([0-9]*\)$/\1/p' | head -1)
        wait_until '[ "$(cut -d" " -f3 "/proc/$job/stat" 2>/dev/null)" = T ]' ||
            fail "$label: the program did not stop in the background"
        t send-keys -t test Enter # the shell tells of the stop before its next prompt
        wait_until 'pane_has "Stopped"' || fail "$label: the shell did not tell of the stop"
        t send-keys -t test "fg" Enter
        wait_until 'alternate_on 1 && pane_has "$shown"' || fail "$label: fg did not show the picture"
        t send-keys -t test q
        wait_until 'alternate_on 0' ||
            fail "$label: a key did not end the run: the keyboard is not raw"$'\n'"$(pane)"
        t send-keys -t test "echo \"rc=\$?\"; stty -a >'$folder/stty.background'" Enter
        wait_until 'pane_has "rc=$code" && [ -s "$folder/stty.background" ]' ||
            fail "$label: the run did not end with $code"
        diff "$stty_before" "$folder/stty.background" >/dev/null ||
            fail "$label: stty -a differs: $(diff "$stty_before" "$folder/stty.background" | tr '\n' ' ')"
        shell_lines_kept "^\$ fg" "$code"
        rm -f "$folder/stty.background"
    done
fi

label="a colour-code target that cannot be created"
# The one run that leaves its picture: it stays on the normal screen with the
# two messages over it, and the terminal is in its normal state.
start_pane 80 25
type_command "./vx pic.txt nodir/out.txt; echo \"rc=\$?\"; stty -a >stty.left"
wait_until 'pane_has "rc=" && [ -s "$folder/stty.left" ]' || fail "$label: the run did not end"
alternate_on 0 || fail "$label: still on the alternate screen"
cursor_shown 1 || fail "$label: the cursor stayed hidden"
[ "$(pane | head -2)" = $' YELLOW ON BLUE  WHITE ON RED BLINK\n☺☻♥ ╔═╗ █▒░ π°' ] ||
    fail "$label: the picture is not on the normal screen: $(pane | head -2)"
for line in "ERROR opening outputfile NODIR/OUT.TXT..." "VORTANEX terminated." "rc=1"; do
    pane | grep -qxF "$line" || fail "$label: no line '$line' in"$'\n'"$(pane)"
done
case $(t capture-pane -p -e -t test | head -1) in *'[93m'*'[44m'*) ;; *) fail "$label: the picture lost its colours" ;; esac
diff "$stty_before" "$folder/stty.left" >/dev/null || fail "$label: stty -a differs"

# A smaller pane shows the top-left part of the 80 x 25 screen, and after the
# key one line on standard error says what it could not show.
for size in "60 25" "80 24"; do
    label="a pane of $size"
    start_pane $size
    show_picture "./vx pic.txt /c; echo \"rc=\$?\""
    pane | grep -qF "BLINK" || fail "$label: the first row reads '$(pane | head -1)'"
    t send-keys -t test q
    wait_until 'pane_has "rc="' || fail "$label: the run did not end"
    rows_after_before "vortanex: the terminal showed ${size% *} x ${size#* } of the 80 x 25 screen" \
        "rc=0" "$"
done

# Reads the cell at ROW and COLUMN (from 0) of a display file as "character attribute" in hex.
cell_of() {
    od -An -tx1 -j $((10 + 2 * ($2 * 80 + $3))) -N 2 "$1" | tr -d ' \n'
}

label="SCREEN in tmux"
start_pane 80 25
t send-keys -t test "printf '\\033[1;33;44mYELLOW\\033[0m plain\\n\\033[32mgreen\\033[0m\\n'" Enter
wait_until 'pane_has "green"' || fail "$label: the pane did not show the colours"
# Two CJK glyphs, an emoji and an e with a combining accent, as tmux lays them out.
t send-keys -t test "printf '\\xe4\\xb8\\xad\\xe4\\xb8\\xad|\\xf0\\x9f\\x98\\x80|e\\xcc\\x81|\\n'" Enter
wait_until 'pane_has "中中|"' || fail "$label: the pane did not show the wide glyphs"
type_command "./vx SCREEN shot.pvx; echo \"rc=\$?\""
wait_until 'pane_has "rc=0"' || fail "$label: the run did not end with 0"
[ "$(cell_of shot.pvx 1 0)" = 591e ] || fail "$label: Y on row 2 is $(cell_of shot.pvx 1 0), not 591e"
[ "$(cell_of shot.pvx 1 7)" = 7007 ] || fail "$label: p on row 2 is $(cell_of shot.pvx 1 7), not 7007"
[ "$(cell_of shot.pvx 2 0)" = 6702 ] || fail "$label: g on row 3 is $(cell_of shot.pvx 2 0), not 6702"
# Each wide glyph takes two cells, '?' then a blank; the accent joins its e.
wide_row=""
for column in $(seq 0 9); do wide_row+="$(cell_of shot.pvx 4 "$column") "; done
[ "$wide_row" = "3f07 2007 3f07 2007 7c07 3f07 2007 7c07 8207 7c07 " ] ||
    fail "$label: the row of wide glyphs reads $wide_row"

label="SCREEN where the screen cannot be read"
type_command "rm -f shot.pvx; env -u TMUX ./vx SCREEN shot.pvx; echo \"rc=\$?\""
wait_until 'pane_has "rc="' || fail "$label: the run did not end"
rows_after_before "VORTANEX cannot read the screen of this terminal!" \
    "vortanex: SCREEN: this terminal's screen cannot be read" \
    "rc=1" "$"
[ -e shot.pvx ] && fail "$label: a target was written"

if [ "$failures" -gt 0 ]; then
    echo "$failures failed checks"
    exit 1
fi
echo "all terminal checks passed"
