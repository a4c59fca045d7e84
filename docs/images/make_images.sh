#!/usr/bin/env bash
# make_images.sh BUILD_FOLDER: makes the README's pictures again, each one
# with the program's own PNG target: the help screen as help mode draws it
# (captured as a display file), the sample picture, a piece of ANSI art
# converted to a display file and that display file to a PNG, and tall ANSI
# art straight to a PNG, whole, all headless. The art is in samples/.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: make_images.sh BUILD_FOLDER" >&2; exit 2; }
build=$(cd "$1" && pwd)
images=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$images/../.." && pwd)
art=bs-ansilove.ans
tall_art=bs-alove.ans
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

# Turns a source into a PNG with the program, headless: to_png SOURCE IMAGE.
to_png() {
  (cd "$work" && setsid -w "$build/vortanex" "$1" out.png </dev/null >/dev/null)
  mv "$work/out.png" "$2"
}

"$build/vortanex_help_snapshot" "$work" >/dev/null
check_picture "$work/HELPCOL.PVX"
to_png HELPCOL.PVX "$images/help-screen.png"

cp "$root/samples/welcome.txt" "$work/welcome.txt"
to_png welcome.txt "$images/welcome.png"

cp "$root/samples/$art" "$work/$art"
(cd "$work" && setsid -w "$build/vortanex" "$art" art.pvx </dev/null >/dev/null)
check_picture "$work/art.pvx"
to_png art.pvx "$images/converted-ansi.png"

cp "$root/samples/$tall_art" "$work/$tall_art"
to_png "$tall_art" "$images/ansi-art.png"

echo "made help-screen.png, welcome.png, converted-ansi.png and ansi-art.png in $images"
