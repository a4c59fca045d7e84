#!/usr/bin/env bash
# ANSI text from today's terminal tools (toilet's filters, lolcat in 256
# colours and in 24 bits, chafa in 256 colours and in 24 bits, a picture as
# wide as the screen among them) read as ansifilter reads it: each cell of
# --print's text has ansifilter's glyph and colours. A colour of ansifilter's
# sixteen is compared as its number, any other by its red, green and blue.
# chafa draws a cell of one colour as reverse (7) and that foreground, which
# a terminal shows as its background; ansifilter swaps the colours in force
# at the 7 instead, so it is given such a run as the terminal shows it.
#   todays_colours_test.sh BINARY
# Skipped (exit code 77) without ansifilter, toilet, lolcat, chafa or python3.
set -uo pipefail
binary=$(realpath "$1")
export PATH=$PATH:/usr/games
for tool in ansifilter toilet lolcat chafa python3; do
  command -v $tool >/dev/null 2>&1 || { echo "no $tool: skipped"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# The picture chafa draws: a PNG made by the program itself.
printf '\033[44;1;33m Hi \033[0;41m  \033[42m  \r\n\033[31m\333\333\333\033[46m  \033[0m\r\n' >picture.ans
"$binary" picture.ans picture.png </dev/null >/dev/null 2>&1 || { echo "FAIL: no picture for chafa"; exit 1; }

toilet -f mono9 --gay "Hi" >toilet-gay.ans
toilet -f mono9 --metal "PC" >toilet-metal.ans
printf 'The quick brown fox\njumps over the lazy dog\n' | lolcat -f -S 7 >lolcat-256.ans
printf 'The quick brown fox\njumps over the lazy dog\n' | lolcat -t -f -S 7 >lolcat-24.ans
chafa --size 40x8 --colors 256 -f symbols --symbols space+solid+half picture.png >chafa-256.ans
chafa --size 40x8 --colors full -f symbols --symbols space+solid+half picture.png >chafa-24.ans
chafa --size 80x8 --colors full -f symbols --symbols space+solid+half picture.png >chafa-wide.ans

failures=0
for art in toilet-gay toilet-metal lolcat-256 lolcat-24 chafa-256 chafa-24 chafa-wide; do
  python3 - $art.ans $art.shown <<'PY'
import re, sys
art = open(sys.argv[1], "rb").read()
shown = re.sub(rb"\x1b\[7m\x1b\[38;2;([0-9]+);([0-9]+);([0-9]+)m",
               lambda m: b"\x1b[30;48;2;" + b";".join(m.groups()) + b"m", art)
open(sys.argv[2], "wb").write(shown)
PY
  ansifilter -H -i $art.shown -o $art.html 2>/dev/null || { echo "FAIL: $art: ansifilter"; failures=$((failures + 1)); continue; }
  "$binary" --print $art.ans >$art.print 2>$art.errors </dev/null || {
    echo "FAIL: $art: --print failed: $(cat $art.errors)"
    failures=$((failures + 1))
    continue
  }
  result=$(python3 - $art.html $art.print <<'PY'
import html, re, sys

# ansifilter's sixteen colours, by ANSI number, and the PC's.
ANSIFILTER = ["000000", "cd0000", "00cd00", "cdcd00", "0000ee", "cd00cd", "00cdcd", "e5e5e5",
              "7f7f7f", "ff0000", "00ff00", "ffff00", "5c5cff", "ff00ff", "00ffff", "ffffff"]
PC_OF_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]
PC = ["000000", "0000aa", "00aa00", "00aaaa", "aa0000", "aa00aa", "aa5500", "aaaaaa",
      "555555", "5555ff", "55ff55", "55ffff", "ff5555", "ff55ff", "ffff55", "ffffff"]

def ansifilter_cells(page):
    """Rows of (glyph, foreground, background) as ansifilter's page shows them."""
    pre = page[page.index("<pre>") + 5:page.index("</pre>")]
    rows, row = [], []
    for m in re.finditer(r'<span style="([^"]*)">(.*?)</span>|([^<]+)', pre, re.S):
        style, text = (m.group(1), m.group(2)) if m.group(1) is not None else (None, m.group(3))
        fore = back = None
        if style:
            f = re.search(r'(?<!-)color:#([0-9a-f]{6})', style)
            b = re.search(r'background-color:#([0-9a-f]{6})', style)
            fore, back = f and f.group(1), b and b.group(1)
        for ch in html.unescape(text):
            if ch == "\n":
                rows.append(row)
                row = []
            else:
                row.append((ch, fore, back))
    if row:
        rows.append(row)
    return rows

def print_cells(text):
    """Rows of (glyph, foreground, background) of --print's text: 16-colour
    codes as PC colours, 38;2 and 48;2 as they are."""
    rows = []
    for line in text.split("\n")[:-1]:
        row, fore, back = [], "aaaaaa", "000000"
        for m in re.finditer(r"\x1b\[([0-9;]*)m|([^\x1b]+)", line):
            seq, chars = m.group(1), m.group(2)
            if seq is not None:
                n = [int(x) for x in seq.split(";") if x != ""] or [0]
                i = 0
                while i < len(n):
                    v = n[i]
                    if v == 0: fore, back = "aaaaaa", "000000"
                    elif 30 <= v <= 37: fore = PC[PC_OF_ANSI[v - 30]]
                    elif 90 <= v <= 97: fore = PC[PC_OF_ANSI[v - 90] | 8]
                    elif 40 <= v <= 47: back = PC[PC_OF_ANSI[v - 40]]
                    elif 100 <= v <= 107: back = PC[PC_OF_ANSI[v - 100] | 8]
                    elif v in (38, 48) and n[i + 1] == 2:
                        rgb = "%02x%02x%02x" % tuple(n[i + 2:i + 5])
                        if v == 38: fore = rgb
                        else: back = rgb
                        i += 4
                    i += 1
            else:
                row.extend((ch, fore, back) for ch in chars)
        rows.append(row)
    return rows

def agree(ours, theirs, default):
    """A colour of ours against ansifilter's: its sixteen by number, any
    other by its levels."""
    if theirs is None:
        theirs = default
    readings = {theirs}
    if theirs in ANSIFILTER:
        number = ANSIFILTER.index(theirs)
        readings.add(PC[PC_OF_ANSI[number & 7] | (number & 8)])
    return ours in readings

theirs = ansifilter_cells(open(sys.argv[1], encoding="utf-8").read())
ours = print_cells(open(sys.argv[2], encoding="utf-8").read())
while theirs and not theirs[-1]:
    theirs.pop()
wrong = []
for r, row in enumerate(theirs):
    for c, (glyph, fore, back) in enumerate(row):
        mine = ours[r][c] if r < len(ours) and c < len(ours[r]) else (" ", "aaaaaa", "000000")
        blank = glyph == " " or glyph == "\u00a0"
        if (not blank and mine[0] != glyph) or not agree(mine[2], back, "000000") or \
                (not blank and not agree(mine[1], fore, "e5e5e5")):
            wrong.append("%d,%d:%s/%s" % (r, c, glyph, mine[0]))
if len(ours) > max(len(theirs), 1) and any(cell[0] != " " for row in ours[len(theirs):] for cell in row):
    wrong.append("%d rows against %d" % (len(ours), len(theirs)))
print(" ".join(wrong[:8]))
sys.exit(1 if wrong else 0)
PY
) || { echo "FAIL: $art: cells unlike ansifilter's: $result"; failures=$((failures + 1)); }
done
echo "the output of toilet, lolcat and chafa against ansifilter: $failures failed"
[ $failures -eq 0 ]
