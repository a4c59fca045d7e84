#!/usr/bin/env bash
# The PC's own colours on a pseudo-terminal (made by script): show mode and
# --print paint 24-bit SGR (brown as AA5500) where COLORTERM is truecolor or
# 24bit, the terminal's sixteen colours (brown as 33) where it is unset or
# anything else, and --palette pc|ansi decides whatever COLORTERM says.
# Usage: bash true_colour_terminal_test.sh BINARY SOURCE_DIR
set -u
if ! command -v script >/dev/null 2>&1; then
    echo "script is not installed: the terminal runs are skipped"
    exit 0
fi
binary=$(realpath "$1")
source "$2/tests/support/script_checks.sh"

printf '\033[1;33;44mYellow\033[0;33m brown\r\n' >art.ans
BROWN_24=$'\033\\[[0-9;]*38;2;170;85;0'
BROWN_16=$'\033\\[[0-9;]*33[;m]'

# show COLORTERM OPTION...: what show mode sends to the terminal, the key
# pressed once the picture is there.
show() {
    local colour_term=$1
    shift
    rm -f keys shown.txt
    mkfifo keys
    env -u COLORTERM ${colour_term:+COLORTERM=$colour_term} timeout 20 \
        script -qec "stty rows 25 cols 80 -echo; '$binary' $* art.ans /c" /dev/null \
        <keys >shown.txt &
    local run=$!
    exec 3>keys
    for _ in $(seq 600); do
        grep -q "brown" shown.txt 2>/dev/null && break
        sleep 0.05
    done
    printf x >&3
    exec 3>&-
    wait "$run" || fail "show mode with COLORTERM='$colour_term' $*: exit status $?"
}

# The cases: COLORTERM, the options, 24-bit or not.
while read -r colour_term options expected; do
    [ "$colour_term" = - ] && colour_term=
    [ "$options" = - ] && options=
    show "$colour_term" $options
    what="COLORTERM='$colour_term' $options"
    if [ "$expected" = 24 ]; then
        grep -q "$BROWN_24" shown.txt || fail "$what: show mode did not paint brown as AA5500"
        grep -q "$BROWN_16" shown.txt && fail "$what: show mode painted a colour of the sixteen"
    else
        grep -q "$BROWN_16" shown.txt || fail "$what: show mode did not paint brown as colour 33"
        grep -q '38;2;' shown.txt && fail "$what: show mode painted a 24-bit colour"
    fi
    # --print on the same terminal, the same choice.
    env -u COLORTERM ${colour_term:+COLORTERM=$colour_term} timeout 20 \
        script -qec "stty rows 25 cols 80 -echo; '$binary' $options --print art.ans" /dev/null \
        </dev/null >printed.txt
    if [ "$expected" = 24 ]; then
        grep -q "$BROWN_24" printed.txt || fail "$what: --print did not print brown as AA5500"
    else
        grep -q "$BROWN_16" printed.txt || fail "$what: --print did not print brown as colour 33"
    fi
done <<'CASES'
truecolor - 24
24bit - 24
- - 16
256color - 16
truecolor --palette=ansi 16
- --palette=pc 24
CASES

[ "$failures" -eq 0 ] && echo "all true-colour checks passed"
exit "$failures"
