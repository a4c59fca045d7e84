#!/usr/bin/env bash
# make_images.sh BUILD_FOLDER: makes the README's pictures again, each one
# with the program's own PNG target: the help screen as help mode draws it
# (captured as a display file), the sample picture, a piece of ANSI art
# converted to a display file and that display file to a PNG, and tall ANSI
# art straight to a PNG, whole, all headless; and the viewer's screen as tmux
# shows it, read back by the program. The art is in samples/.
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

# The viewer on the tall art (the first of three files) in a tmux pane of 80 x 25; the pane's capture,
# with its colours, printed in a second pane whose screen the program reads
# (SCREEN, which reads a tmux pane) into a PNG.
socket="vortanex-images-$$"
t() { tmux -L "$socket" -f /dev/null "$@"; }
trap 't kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT
# Waits for a condition, ten seconds at most.
wait_for() {
  for _ in $(seq 200); do
    if eval "$1"; then return 0; fi
    sleep 0.05
  done
  echo "make_images: $2" >&2
  exit 1
}
t new-session -d -s viewer -x 80 -y 25 "cd '$work' && '$build/vortanex' --view $tall_art $art welcome.txt"
wait_for 't capture-pane -p -t viewer | grep -qF "rows 1-24 of 59"' "the viewer did not show"
t capture-pane -p -e -t viewer >"$work/viewer.txt"
t send-keys -t viewer q
t new-session -d -s shot -x 80 -y 26 \
  "cd '$work' && clear && cat viewer.txt && '$build/vortanex' SCREEN viewer.png; touch shot.done"
wait_for '[ -e "$work/shot.done" ]' "the viewer's screen was not read"
[ -s "$work/viewer.png" ] || { echo "make_images: no picture of the viewer's screen" >&2; exit 1; }
mv "$work/viewer.png" "$images/viewer.png"

echo "made help-screen.png, welcome.png, converted-ansi.png, ansi-art.png and viewer.png in $images"
