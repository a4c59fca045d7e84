#!/usr/bin/env bash
# The ways of making a PNG image compared on the corpus, in one run
# (build/png_choices, bench/png_choices.cpp): the packing of the glyphs'
# pixels, the filter of each pixel row, zlib streaming and libdeflate on the
# whole image at several levels, and the program's encoder at its default and
# at --fast, its rows held whole or streamed, by CPU time and bytes. The
# pictures are the seeds of bench/batch_speed.sh (each file of the ANSI art
# corpus and the colour-code text made of it), drawn as PNG images in the
# default face by BINARY (the VGA's 8 x 16 glyphs and square pixels, whatever
# a SAUCE record asks) and read back into cells.
#
# Usage: bench/png_choices.sh [-r ROUNDS] [BINARY]
#   BINARY   the vortanex that draws the pictures (default: build/vortanex);
#            png_choices is taken from beside it (PNG_CHOICES=path otherwise)
#   -r ROUNDS  rounds of every way (default 9)
#   VORTANEX_ANSI_CORPUS=folder  the corpus (default ../shared/corpus/ansi)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
rounds=9
if [ "${1:-}" = -r ]; then rounds=$2; shift 2; fi
binary=$(realpath "${1:-$here/build/vortanex}")
choices=$(realpath "${PNG_CHOICES:-$(dirname "$binary")/png_choices}")
corpus=${VORTANEX_ANSI_CORPUS:-$here/../shared/corpus/ansi}

work=$(mktemp -d /dev/shm/vortanex-choices-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/seed" "$work/png"
. "$here/bench/corpus_seeds.sh"
make_corpus_seeds "$work/seed" "$binary" "$corpus"
for seed in "$work"/seed/*; do
  setsid -w "$binary" --font "IBM VGA" --8 --aspect square "$seed" \
    "$work/png/$(basename "$seed").png" </dev/null >/dev/null 2>&1
done
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
"$choices" -r "$rounds" "$work"/png/*.png
