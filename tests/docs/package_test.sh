#!/usr/bin/env bash
# `cpack -G DEB` makes a .deb whose file list holds the program and its manual
# page under /usr, whose control fields carry the description and maintainer,
# and whose program runs.
# Usage: package_test.sh BINARY SOURCE_DIR. Ends with 77 (skipped) when cpack
# or dpkg-deb is missing.
set -euo pipefail
for tool in cpack dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
build=$(cd "$(dirname "$1")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
debs=("$work"/vortanex_*.deb)
[ -f "${debs[0]}" ] || { echo "cpack made no vortanex .deb"; ls "$work"; exit 1; }
deb=${debs[0]}

files=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for file in ./usr/bin/vortanex ./usr/share/man/man1/vortanex.1 ./usr/share/doc/vortanex/copyright; do
  grep -qx "$file" <<<"$files" || { echo "the .deb lacks $file; it holds:"; echo "$files"; exit 1; }
done

[ "$(dpkg-deb -f "$deb" Package)" = vortanex ] || { echo "package name is not vortanex"; exit 1; }
description=$(dpkg-deb -f "$deb" Description)
grep -q '^show, capture and convert full-screen PC text pictures$' <<<"$description" ||
  { echo "description: $description"; exit 1; }
[ "$(wc -l <<<"$description")" -gt 1 ] || { echo "the description has no long text"; exit 1; }
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || { echo "no maintainer"; exit 1; }

dpkg-deb -x "$deb" "$work/root"
grep -q 'MIT License' "$work/root/usr/share/doc/vortanex/copyright" ||
  { echo "the copyright file is not the licence"; exit 1; }
grep -q 'GNU Unifont' "$work/root/usr/share/doc/vortanex/copyright" ||
  { echo "the copyright file lacks the notice of the font glyphs"; exit 1; }
printed=$(setsid -w "$work/root/usr/bin/vortanex" x.com </dev/null) && status=0 || status=$?
[ "$status" = 1 ] && [ "$printed" = "$(printf '\nVORTANEX refuses to use, create, or mess with "X.COM"!\n')" ] ||
  { echo "the packed program printed '$printed' with exit status $status"; exit 1; }
echo "the .deb holds the program and its page, with description and licence"
