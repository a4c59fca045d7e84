#!/usr/bin/env bash
# `cmake --install` into a temporary prefix gives a working program and its
# manual page: the installed binary runs headless, refuses and converts as the
# built one does, and `man -l` reads the installed page.
# Usage: install_test.sh BINARY SOURCE_DIR (BINARY's folder is the build folder).
set -euo pipefail
build=$(cd "$(dirname "$1")" && pwd)
source_dir=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/vortanex share/man/man1/vortanex.1.gz share/doc/vortanex/copyright \
  share/doc/vortanex/formats.md share/doc/vortanex/changelog.gz; do
  [ -f "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
[ -x "$prefix/bin/vortanex" ] || { echo "bin/vortanex is not executable"; exit 1; }

# Runs the installed program headless (no controlling terminal, no input);
# sets `printed` and `status`.
run_installed() {
  status=0
  printed=$(cd "$work" && setsid -w "$prefix/bin/vortanex" "$@" </dev/null; echo "[$?]") || true
  status=${printed##*[}
  status=${status%]}
  printed=${printed%[*}
}

run_installed GAME.EXE
printf -v expected '\nVORTANEX refuses to use, create, or mess with "GAME.EXE"!\n'
[ "$status" = 1 ] || { echo "GAME.EXE: exit status $status, not 1"; exit 1; }
[ "$printed" = "$expected" ] || { echo "GAME.EXE printed: $printed"; exit 1; }

cp "$source_dir/samples/welcome.txt" "$work/welcome.txt"
run_installed welcome.txt welcome.pvx
[ "$status" = 0 ] || { echo "welcome.txt welcome.pvx: exit status $status, not 0"; exit 1; }
size=$(stat -c %s "$work/welcome.pvx" 2>/dev/null || echo none)
[ "$size" = 4010 ] || { echo "welcome.pvx is $size bytes, not 4010"; exit 1; }
header=$(head -c 10 "$work/welcome.pvx" | od -An -tx1 | tr -d ' \n')
[ "$header" = ea035019000000000000 ] || { echo "welcome.pvx begins with $header"; exit 1; }

run_installed welcome.pvx back.txt
[ "$status" = 0 ] || { echo "welcome.pvx back.txt: exit status $status, not 0"; exit 1; }
[ "$(head -c 1 "$work/back.txt")" = @ ] || { echo "back.txt does not begin with a colour code"; exit 1; }

if command -v man >/dev/null; then
  shown=$(MANWIDTH=80 man -l "$prefix/share/man/man1/vortanex.1.gz" 2>&1)
  grep -q '^NAME$' <<<"$shown" && grep -q 'vortanex - show, capture and convert' <<<"$shown" ||
    { echo "man -l does not show the installed page:"; echo "$shown" | head; exit 1; }
fi
echo "installed into a temporary prefix; the installed program and page work"
