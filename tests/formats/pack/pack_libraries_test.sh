#!/usr/bin/env bash
# libarchive and SQLite are loaded when the program first opens a pack or a
# catalogue: the program is linked to neither (ldd), a run that opens no pack
# and no catalogue loads neither, a pack loads libarchive alone and a
# catalogue SQLite (the dynamic loader's own record, LD_DEBUG=files).
# Skipped (77) for a fully static program, which is linked to them, for a
# wrapper that runs the program (under valgrind), and without bsdtar to make
# the pack.
# Usage: bash pack_libraries_test.sh BINARY SOURCE_DIR
set -u
binary=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/../../support/script_checks.sh"

[ "$(head -c 4 "$binary")" = $'\x7fELF' ] ||
    { echo "skipped: $binary is a wrapper, not the program itself"; exit 77; }
readelf -d "$binary" | grep -q '(NEEDED)' ||
    { echo "skipped: a fully static program is linked to libarchive and SQLite"; exit 77; }
command -v bsdtar >/dev/null || { echo "skipped: bsdtar is not installed"; exit 77; }

linked=$(ldd "$binary")
grep -E 'libarchive|libsqlite3' <<<"$linked" && fail "ldd lists libarchive or SQLite"

printf '\033[1;33mpiece\033[0m\r\n' >PIECE.ANS
bsdtar -a -cf art.zip PIECE.ANS
mkdir out

# The libraries that a run loaded, one soname a line, as the dynamic loader
# records them (its record and the run's messages go to standard error).
loaded_by() {
    LD_DEBUG=files setsid -w "$binary" "$@" </dev/null 2>&1 >/dev/null |
        sed -n 's/^ *[0-9]*:[[:space:]]*file=\([^ ]*\) .*/\1/p' | sort -u
}

check_loads() {
    local what=$1 archive=$2 sqlite=$3
    shift 3
    local loaded
    loaded=$(loaded_by "$@")
    grep -q '^libc\.so\.6$' <<<"$loaded" || fail "$what: no record of the loader ($loaded)"
    if grep -q '^libarchive\.so\.13$' <<<"$loaded"; then got_archive=yes; else got_archive=no; fi
    if grep -q '^libsqlite3\.so\.0$' <<<"$loaded"; then got_sqlite=yes; else got_sqlite=no; fi
    [ "$got_archive" = "$archive" ] || fail "$what: libarchive loaded: $got_archive, not $archive"
    [ "$got_sqlite" = "$sqlite" ] || fail "$what: SQLite loaded: $got_sqlite, not $sqlite"
}

check_loads "--version" no no --version
check_loads "a conversion" no no PIECE.ANS piece.pvx
check_loads "a batch of a file" no no --batch --to pvx --out out PIECE.ANS
check_loads "--info of a pack" yes no --info art.zip
check_loads "a batch of a pack" yes no --batch --to txt --out out art.zip
check_loads "a batch with a catalogue" no yes --batch --to png --out out --catalogue art.sqlite \
    PIECE.ANS
[ -s art.sqlite ] || fail "the catalogue was not written"

[ "$failures" -eq 0 ] || exit 1
echo "libarchive and SQLite are loaded by the runs that open a pack or a catalogue, and by no other"
