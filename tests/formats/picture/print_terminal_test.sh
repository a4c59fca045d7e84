#!/usr/bin/env bash
# --print with a controlling terminal (a pseudo-terminal made by script):
# standard output redirected to a file, and standard output the terminal
# itself, give the same text as a headless run; the terminal is never taken
# over (no alternate screen, no question to the terminal) and nothing waits.
# Usage: bash print_terminal_test.sh BINARY SOURCE_DIR
set -u
if ! command -v script >/dev/null 2>&1; then
    echo "script is not installed: the terminal runs are skipped"
    exit 0
fi
binary=$(realpath "$1")
source "$2/tests/support/script_checks.sh"

printf '\033[2J\033[1;33;44mYellow on blue\033[0m\r\n\033[5;10H\033[5;31mred\033[0m \033[47m\333\262\r\n' >art.ans
printf '@1F@AB@4E@C@07@\r\n\001\333\r\n' >pic.txt

for source in art.ans pic.txt; do
    setsid -w "$binary" --print "$source" >headless.txt </dev/null
    [ $? -eq 0 ] || fail "$source: headless exit code"
    grep -q $'\033\\[0;9' headless.txt || fail "$source: no colours in the headless text"

    # Standard output a file, with a terminal there.
    timeout 20 script -qec "stty rows 25 cols 80; '$binary' --print '$source' >redirected.txt" /dev/null \
        </dev/null >/dev/null
    cmp -s headless.txt redirected.txt || fail "$source: redirected with a terminal, the text differs"

    # Standard output the terminal: what the terminal receives, line ends as
    # CR LF, is the same text.
    timeout 20 script -qec "stty rows 25 cols 80 -echo; '$binary' --print '$source'" /dev/null \
        </dev/null >on-terminal.txt
    tr -d '\r' <on-terminal.txt >on-terminal-lf.txt
    cmp -s headless.txt on-terminal-lf.txt || fail "$source: on the terminal, the text differs"
    grep -q $'\033\\[?1049h\|\033\\[6n' on-terminal.txt && fail "$source: the terminal was taken over"
done

[ "$failures" -eq 0 ] && echo "all terminal checks passed"
exit "$failures"
