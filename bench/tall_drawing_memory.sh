#!/usr/bin/env bash
# Peak memory (the largest resident set, from /usr/bin/time or the kernel's
# accounting of the process) of whole drawings of the tallest text sources
# that a conversion takes, as a PNG image, an HTML page and --print:
#   - ANSI text of 65,534 line feeds: 65,532 scrolls, a drawing of 65,557 rows;
#   - colour-code text of 21,843 lines "x" ended by CR LF (65,533 bytes);
#   - ANSI art of 4,300 coloured lines (64,500 bytes);
#   - the largest pictures of binary text and XBin, 262,144 cells: binary text
#     of 160 columns (512 KiB) of random cells, the worst for the PNG's
#     compression, and of art-like runs of shades and blocks; an XBin of
#     512 x 512 cells in compressed runs (a file of 49 KB);
#   - texts longer than the PC's buffer (images, pages and --print take them):
#     the largest drawing of one, 262,144 cells of random glyphs and colours
#     (a file of 271 KB), and an animation of 4 MiB, each frame drawn over
#     the last from the cursor's home;
#   - the tallest drawing whose PNG image's rows are compressed whole (8 MiB
#     of them: 1,632 rows of 80 random glyphs in colours), the rest of them
#     being streamed.
# Prints one line a source and target: rows, peak resident set in KB, seconds.
#   bench/tall_drawing_memory.sh [BINARY]    (default build/vortanex)
#   TARGETS="png"     the targets measured (default: png html print)
#   OPTIONS="--fast"  options given to every conversion
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
binary=$(realpath "${1:-$here/build/vortanex}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import random, sys
work = sys.argv[1]
open(work + "/feeds.ans", "wb").write(b"\n" * 65534)
open(work + "/lines.txt", "wb").write(b"@07@" + b"x\r\n" * 21843)
open(work + "/art.ans", "wb").write(b"".join(b"\x1b[3%dmrow %05d\n" % (i % 8, i) for i in range(4300)))
random.seed(1)
cells = 262144
open(work + "/random.bin", "wb").write(bytes(random.randrange(256) for _ in range(2 * cells)))
art = bytearray()
while len(art) < 2 * cells:
    glyph, attribute = random.choice(b" \xb0\xb1\xb2\xdb\xdc\xdf"), random.randrange(128)
    art += bytes([glyph, attribute]) * random.randrange(1, 12)
open(work + "/art.bin", "wb").write(bytes(art[:2 * cells]))
row = bytes([0xFF, 0xDB, 0x1E, 0xFF, 0xB1, 0x4F]) * 4
open(work + "/runs.xb", "wb").write(b"XBIN\x1a" + bytes([0, 2, 0, 2, 16, 4]) + row * 512)
# Texts longer than the PC's buffer: the largest drawing one may make (262,144
# cells of random glyphs, one colour code every 80), and a 4 MiB animation of
# frames drawn over each other from the cursor's home.
glyphs = [g for g in range(0x20, 0x100) if g != 0x7F]
long_rows = [b"\x1b[3%d;4%dm" % (r % 8, (r // 8) % 8) + bytes(random.choice(glyphs) for _ in range(80))
             for r in range(262144 // 80 - 1)]
open(work + "/long.ans", "wb").write(b"".join(long_rows))
# The tallest image held whole: 1,632 rows of 16 pixel rows of 321 bytes.
open(work + "/bound.ans", "wb").write(b"".join(long_rows[:1632]))
animation = bytearray()
frame = 0
while len(animation) < 4 * 1024 * 1024 - 3000:
    animation += b"\x1b[H"
    for r in range(24):
        animation += b"\x1b[3%dm" % ((frame + r) % 8) + bytes(random.choice(b" \xb0\xb1\xb2\xdb\xdc\xdf") for _ in range(79)) + b"\r\n"
    frame += 1
open(work + "/animation.ans", "wb").write(bytes(animation))
PY
printf '%-12s %-6s %8s %10s %8s\n' source target rows peak_KB seconds
read -r -a options <<<"${OPTIONS:-}"
for source in feeds.ans lines.txt art.ans random.bin art.bin runs.xb long.ans animation.ans bound.ans; do
  for target in ${TARGETS:-png html print}; do
    if [ $target = print ]; then
      command=("$binary" "${options[@]}" --print "$work/$source")
      out=$work/out.print
    else
      command=("$binary" "${options[@]}" "$work/$source" "$work/out.$target")
      out=$work/out.$target
    fi
    /usr/bin/time -f "%M %e" -o "$work/time" "${command[@]}" </dev/null >"$work/out.print" 2>/dev/null
    read -r peak seconds <"$work/time"
    case $target in
      png) rows=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(); print(struct.unpack(">I", d[20:24])[0] // 16)' "$out") ;;
      html) rows=$(python3 -c 'import sys; p=open(sys.argv[1],encoding="utf-8").read(); s=p.index("<pre"); print(p[s:p.index("</pre>")].count("\n"))' "$out") ;;
      print) rows=$(wc -l <"$out") ;;
    esac
    printf '%-12s %-6s %8s %10s %8s\n' "$source" "$target" "$rows" "$peak" "$seconds"
  done
done
