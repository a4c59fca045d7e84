#!/usr/bin/env bash
# make_images.sh BUILD_FOLDER: makes the README's pictures again from the
# program's own output: the help screen as help mode draws it, the sample
# picture converted to a display file headless, and a piece of ANSI art
# converted to a display file on a terminal of its own (ANSI text reaches the
# screen only on the terminal). pvx2png.sh turns each display file into a PNG.
# PVX2PNG and ANSI_CORPUS name the tool and the art folder when they are not
# in ../shared beside the repository.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: make_images.sh BUILD_FOLDER" >&2; exit 2; }
build=$(cd "$1" && pwd)
images=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$images/../.." && pwd)
pvx2png=${PVX2PNG:-$root/../shared/tools/pvx2png.sh}
corpus=${ANSI_CORPUS:-$root/../shared/corpus/ansi}
art=bs-ansilove.ans
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# True when a display file shows three attributes or more (not a blank capture).
has_picture() {
  local attributes
  attributes=$(tail -c +11 "$1" | od -An -v -tx1 -w2 | awk '{print $2}' | sort -u | wc -l)
  [ "$attributes" -ge 3 ]
}

# Fails when a display file holds a blank screen.
check_picture() {
  has_picture "$1" || { echo "make_images: $1 holds a blank screen" >&2; exit 1; }
}

"$build/vortanex_help_snapshot" "$work" >/dev/null
check_picture "$work/HELPCOL.PVX"
bash "$pvx2png" "$work/HELPCOL.PVX" "$images/help-screen.png"

cp "$root/samples/welcome.txt" "$work/welcome.txt"
(cd "$work" && setsid -w "$build/vortanex" welcome.txt welcome.pvx </dev/null >/dev/null)
check_picture "$work/welcome.pvx"
bash "$pvx2png" "$work/welcome.pvx" "$images/welcome.png"

cp "$corpus/$art" "$work/$art"
(cd "$work" && script -qec "stty rows 25 cols 80; '$build/vortanex' '$art' art.pvx" /dev/null \
  </dev/null >/dev/null)
if ! has_picture "$work/art.pvx"; then
  # The ANSI text did not reach the emulated screen through the terminal:
  # draw it with ansi_capture, which prints it through the same ANSI driver.
  echo "make_images: the program captured a blank screen from $art; using ansi_capture" >&2
  "$build/ansi_capture" "$work/$art" "$work/art.pvx" >/dev/null 2>&1
  check_picture "$work/art.pvx"
fi
bash "$pvx2png" "$work/art.pvx" "$images/converted-ansi.png"

echo "made help-screen.png, welcome.png and converted-ansi.png in $images"
