#!/usr/bin/env bash
# `cpack -G DEB` makes a .deb whose file list holds the program, its
# compressed manual page and changelog under /usr, whose control fields carry
# the description (in lines of at most 80 characters), a maintainer with an
# address and the libraries that the program loads when it needs them, whose
# program runs, and which lintian passes with no error or warning (when
# lintian is installed).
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
for file in ./usr/bin/vortanex ./usr/share/man/man1/vortanex.1.gz ./usr/share/doc/vortanex/copyright \
  ./usr/share/doc/vortanex/changelog.gz; do
  grep -qx "$file" <<<"$files" || { echo "the .deb lacks $file; it holds:"; echo "$files"; exit 1; }
done

[ "$(dpkg-deb -f "$deb" Package)" = vortanex ] || { echo "package name is not vortanex"; exit 1; }
description=$(dpkg-deb -f "$deb" Description)
grep -q '^show, capture and convert full-screen PC text pictures$' <<<"$description" ||
  { echo "description: $description"; exit 1; }
[ "$(wc -l <<<"$description")" -gt 1 ] || { echo "the description has no long text"; exit 1; }
long=$(awk 'length($0) > 80' <<<"$description")
[ -z "$long" ] || { echo "description lines longer than 80 characters: $long"; exit 1; }
# libarchive and SQLite, loaded when a pack or a catalogue is first opened,
# are no libraries that dpkg-shlibdeps sees: a dynamic program's package
# depends on them still (a fully static program holds them).
depends=$(dpkg-deb -f "$deb" Depends)
if readelf -d "$1" | grep -q '(NEEDED)'; then
  for package in libarchive13 libsqlite3-0; do
    grep -qE "(^|, )$package( |,|$)" <<<"$depends" ||
      { echo "the .deb does not depend on $package: $depends"; exit 1; }
  done
fi
maintainer=$(dpkg-deb -f "$deb" Maintainer)
grep -qE '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$' <<<"$maintainer" ||
  { echo "the maintainer is not NAME <ADDRESS>: $maintainer"; exit 1; }

dpkg-deb -x "$deb" "$work/root"
grep -q 'MIT License' "$work/root/usr/share/doc/vortanex/copyright" ||
  { echo "the copyright file is not the licence"; exit 1; }
grep -q 'Ultimate Oldschool PC Font Pack by VileR' "$work/root/usr/share/doc/vortanex/copyright" &&
  grep -q 'Attribution-ShareAlike 4.0 International Public' "$work/root/usr/share/doc/vortanex/copyright" ||
  { echo "the copyright file lacks the notice and licence of the PC's fonts"; exit 1; }
printed=$(setsid -w "$work/root/usr/bin/vortanex" x.com </dev/null) && status=0 || status=$?
[ "$status" = 1 ] && [ "$printed" = "$(printf '\nVORTANEX refuses to use, create, or mess with "X.COM"!\n')" ] ||
  { echo "the packed program printed '$printed' with exit status $status"; exit 1; }
zcat "$work/root/usr/share/man/man1/vortanex.1.gz" | cmp -s - "$2/man/vortanex.1" ||
  { echo "the packed manual page is not man/vortanex.1"; exit 1; }

if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb" 2>"$work/lintian.err" >"$work/lintian.out" ||
    { echo "lintian:"; cat "$work/lintian.out" "$work/lintian.err"; exit 1; }
  grep -E '^[EW]: ' "$work/lintian.out" && { echo "lintian reports the above"; exit 1; }
  echo "lintian passes the .deb"
else
  echo "lintian is not installed: not run"
fi
echo "the .deb holds the program and its page, with description and licence"
