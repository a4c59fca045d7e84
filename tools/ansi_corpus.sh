#!/usr/bin/env bash
# ansi_corpus.sh [--table] CAPTURE_TOOL SOURCE_DIR [WORK_DIR]
#
# Draws every file of the ANSI art corpus with ansi_capture, as conversion mode
# draws an ANSI source (and once more with all of its bytes), and checks that
# each one draws without fault and gives a 4010-byte display file. Where
# ansilove and the oracle script are at hand, the files listed in MATCHING
# below must match ansilove's reading of them cell for cell. With --table every
# file is compared and the table of figures in docs/ansi-corpus.md goes to
# standard output (this takes a minute). Captures are kept in WORK_DIR when one
# is given.
#
# The corpus is ../shared/corpus/ansi beside the source tree, or the folder in
# VORTANEX_ANSI_CORPUS; the oracle is ../shared/tools/ansi_oracle.sh, or the
# script in VORTANEX_ANSI_ORACLE. Without a corpus the check is skipped (exit
# code 77); without ansilove only the drawing is checked.
set -uo pipefail

table=0
if [ "${1:-}" = --table ]; then
    table=1
    shift
fi
[ $# -ge 2 ] || { echo "usage: ansi_corpus.sh [--table] CAPTURE_TOOL SOURCE_DIR [WORK_DIR]" >&2; exit 2; }
capture_tool=$1
source_dir=$2
corpus=${VORTANEX_ANSI_CORPUS:-$source_dir/../shared/corpus/ansi}
oracle=${VORTANEX_ANSI_ORACLE:-$source_dir/../shared/tools/ansi_oracle.sh}
if [ -n "${3:-}" ]; then
    work=$3
    mkdir -p "$work"
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/ansi-corpus-XXXXXX") # no dot: no extension in the names
    trap 'rm -rf "$work"' EXIT
fi

if [ ! -d "$corpus" ]; then
    echo "ansi_corpus: no corpus at $corpus: skipped" >&2
    exit 77
fi
use_oracle=1
if [ ! -f "$oracle" ] || ! command -v ansilove >/dev/null 2>&1; then
    echo "ansi_corpus: ansilove or $oracle missing: only the drawing is checked" >&2
    use_oracle=0
fi

# Files that ansilove reads as the console does: their capture must match
# ansilove's picture in every cell, in the window of ansilove's canvas given
# after the colon (the rows that the screen scrolled past). The second list
# holds the same for the capture of all bytes written to the console at once.
MATCHING=(bs-ansilove.ans:0 CONFSCR.ANS:0 MATRIX.ANS:0 rad-PIRANHA.ANS:0 shd-zb.ans:0
    "us-eto orange.ans:0" xk-polit.ans:0 APAM-EXOTICAADD.ANS:48 NAUWH-VN.ANS:75
    anst-moebius.ans:18 bjasc101.asc:30 bs-alove.ans:35 k1-bombq.ans:118 rad-love.ans:5
    us-orwell.ans:65 andyh-ansilove.ans:0 x-news_bug.ans:0 jah-menu.ans:0)
MATCHING_ALL_BYTES=(andyh-ansilove.ans:0 x-news_bug.ans:0 bs-alove.ans:35)

# The window offset listed for a name, or nothing.
listed_offset() {
    local name=$1
    shift
    local each
    for each in "$@"; do
        if [ "${each%:*}" = "$name" ]; then
            echo "${each##*:}"
            return
        fi
    done
}

# The oracle's figure for a capture, with any extra options.
oracle_figure() {
    "$oracle" -q "$@" 2>/dev/null || echo "error"
}

# Where a byte first occurs in a file, or "none".
find_byte() {
    python3 -c 'import sys; d=open(sys.argv[1],"rb").read(); i=d.find(bytes([int(sys.argv[2])])); print("none" if i < 0 else i)' "$1" "$2"
}

faults=0
if [ $table = 1 ]; then
    echo "| file | bytes | first 0x1A | first zero byte | cells that differ, rows 1-25 | best window (its first row) | all bytes drawn | caveats the oracle names |"
    echo "|---|---|---|---|---|---|---|---|"
fi
for file in "$corpus"/*; do
    name=$(basename "$file")
    [ "$name" = SOURCES.md ] && continue
    cap="$work/$name.PVX"
    all="$work/$name.all.PVX"
    for mode in plain all; do
        out=$cap options=()
        [ $mode = all ] && out=$all options=(--all-bytes)
        if ! "$capture_tool" "${options[@]}" "$file" "$out" 2>"$work/$name.err" ||
            [ "$(stat -c %s "$out" 2>/dev/null)" != 4010 ]; then
            echo "ansi_corpus: FAULT drawing $name ${options[*]}:" >&2
            cat "$work/$name.err" >&2
            faults=$((faults + 1))
            continue 2
        fi
    done
    [ $use_oracle = 1 ] || continue
    if [ $table = 1 ]; then
        plain=$(oracle_figure "$file" "$cap")
        best=$("$oracle" --best "$file" "$cap" 2>"$work/$name.best" || echo error)
        offset=$(sed -n 's/.*ANS rows \([0-9]*\)-.*/\1/p' "$work/$name.best" | head -1)
        caveats=$(sed -n 's/^ansi_oracle: caveat: //p' "$work/$name.best" | sed 's/|/\\|/g' |
            awk '{ printf "%s%s", (NR > 1 ? "<br>" : ""), $0 }')
        whole=$(oracle_figure "$file" "$all")
        echo "| \`$name\` | $(stat -c %s "$file") | $(find_byte "$file" 26) | $(find_byte "$file" 0) | $plain | $best ($offset) | $whole | ${caveats:--} |"
    fi
    offset=$(listed_offset "$name" "${MATCHING[@]}")
    if [ -n "$offset" ]; then
        figure=$(oracle_figure --offset "$offset" "$file" "$cap")
        if [ "$figure" != 0.000000 ]; then
            echo "ansi_corpus: $name differs from ansilove's reading (rows from $offset): $figure" >&2
            faults=$((faults + 1))
        fi
    fi
    offset=$(listed_offset "$name" "${MATCHING_ALL_BYTES[@]}")
    if [ -n "$offset" ]; then
        figure=$(oracle_figure --offset "$offset" "$file" "$all")
        if [ "$figure" != 0.000000 ]; then
            echo "ansi_corpus: $name, all bytes drawn, differs from ansilove's reading: $figure" >&2
            faults=$((faults + 1))
        fi
    fi
done
[ $faults = 0 ] || { echo "ansi_corpus: $faults fault(s)" >&2; exit 1; }
echo "ansi_corpus: every file drew without fault" >&2
