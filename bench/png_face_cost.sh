#!/usr/bin/env bash
# What a PNG image costs in each face, compared in one run: a binary of
# before (another build, such as one of the Unifont glyphs, or with -f one
# that has the faces, in each of them) against this one's VGA font, its 9-dot
# cells, --scale 2 and all of 9-dot, the DOS aspect and --scale 2 at once, on
# a screen of ANSI art, a whole drawing of 59 rows, 262,144 cells of binary
# text and 4,800 cells of a TundraDraw file in colours of 24 bits (an RGB
# image). The commands take turns, run after run,
# through build/cpu_per_run (tools/cpu_per_run.cpp), each headless in the
# same way; the figures are the median CPU time (user + system) of one whole
# conversion and the size of the image it writes.
#
# Usage: bench/png_face_cost.sh [-r RUNS] [-f] BEFORE_BINARY [BINARY]
#   BINARY   this build's vortanex (default: build/vortanex)
#   -r RUNS  runs of each command (default 30)
#   -f       BEFORE_BINARY has the faces too: it is measured in each of them
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=30
before_faces=false
while [ $# -gt 0 ]; do
  case $1 in
    -r) runs=$2; shift 2 ;;
    -f) before_faces=true; shift ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { echo "usage: $0 [-r RUNS] BEFORE_BINARY [BINARY]" >&2; exit 2; }
before=$(realpath "$1")
after=$(realpath "${2:-$here/build/vortanex}")
launcher=$(realpath "${CPU_PER_RUN:-$(dirname "$after")/cpu_per_run}")
corpus=$here/../shared/corpus/ansi

work=$(mktemp -d /dev/shm/vortanex-face-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$here/samples/bs-ansilove.ans" "$work/screen.ans"
cp "$here/samples/bs-alove.ans" "$work/tall.ans"
python3 - "$work/large.bin" "$work/colours.tnd" <<'PY'
import random, struct, sys
random.seed(1)
cells = bytearray()
for _ in range(262144):
    cells += bytes([random.choice([0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF, 0x41]), random.randrange(256)])
open(sys.argv[1], "wb").write(cells)
# A TundraDraw stream of 80 x 60 cells, most of them in colours of 24 bits of their own.
def colour():
    return struct.pack(">I", random.randrange(1 << 24))
stream = bytearray(b"\x18TUNDRA24")
for _ in range(80 * 60):
    glyph = random.choice(b"AB\xb0\xb1\xdb\xdc #")
    kind = random.random()
    if kind < 0.3:
        stream += bytes([6, glyph]) + colour() + colour()
    elif kind < 0.5:
        stream += bytes([2, glyph]) + colour()
    elif kind < 0.6:
        stream += bytes([4, glyph]) + colour()
    else:
        stream += bytes([glyph])
open(sys.argv[2], "wb").write(stream)
PY

labels=()
commands=()
# add LABEL BINARY OPTION... SOURCE TARGET
add() {
  labels+=("$1")
  shift
  [ ${#commands[@]} -gt 0 ] && commands+=(--)
  commands+=("$@")
}
# The faces: a kind of target, its label and its options.
faces=("vga|VGA 8 x 16|" "nine|9-dot cells|--9" "scale2|--scale 2|--scale 2"
  "all|--9 --aspect dos --scale 2|--9 --aspect dos --scale 2")
targets=()
for source in screen.ans tall.ans large.bin colours.tnd; do
  add "$source: before" "$before" "$work/$source" "$work/$source-before.png"
  targets+=("$work/$source-before.png")
  for face in "${faces[@]}"; do
    IFS='|' read -r kind label options <<<"$face"
    if $before_faces && [ "$kind" != vga ]; then
      # shellcheck disable=SC2086 # the options are words
      add "$source: before, $label" "$before" $options "$work/$source" "$work/$source-before-$kind.png"
      targets+=("$work/$source-before-$kind.png")
    fi
    # shellcheck disable=SC2086
    add "$source: $label" "$after" $options "$work/$source" "$work/$source-$kind.png"
    targets+=("$work/$source-$kind.png")
  done
done
mapfile -t results < <("$launcher" "$runs" "${commands[@]}")

echo "PNG images, headless, median CPU of $runs runs each, in turn"
printf '%-50s %9s %13s %11s %12s\n' "source: face" "CPU ms" "(quartiles)" "pixels" "PNG bytes"
for i in "${!labels[@]}"; do
  read -r median q1 q3 _ failed <<<"${results[i]}"
  size=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); w,h=struct.unpack(">II",d[16:24]); print("%dx%d" % (w,h))' "${targets[i]}")
  awk -v l="${labels[i]}" -v m="$median" -v a="$q1" -v b="$q3" -v s="$size" \
    -v n="$(stat -c %s "${targets[i]}")" -v f="$failed" \
    'BEGIN { printf "%-50s %9.2f %6.2f-%-6.2f %11s %12d%s\n", l, m / 1000, a / 1000, b / 1000, s, n,
      (f > 0 ? "  (" f " runs failed)" : "") }'
done
