#!/usr/bin/env bash
# A display-file target that cannot be written whole, for the real binary:
# under a file-size limit (SIGXFSZ ignored by the program) and on a full
# device the run names the target and ends with exit code 1, and an older
# target is left as it was. Without the limit the same run writes 4010 bytes.
# Usage: bash display_write_failure_test.sh BINARY SOURCE_DIR
set -u
binary=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/../../support/script_checks.sh"

printf '@07@the older picture' >shot.pvx
output=$( (ulimit -f 2 && exec setsid -w "$binary" SCREEN shot.pvx) </dev/null)
code=$?
[ "$code" -eq 1 ] || fail "file-size limit: exit code $code, not 1"
[ "$output" = $'\nVORTANEX was unable to write output file SHOT.PVX!' ] ||
    fail "file-size limit: printed '$output'"
[ "$(cat shot.pvx)" = "@07@the older picture" ] || fail "file-size limit: the older target changed"
[ "$(ls -A | wc -l)" -eq 1 ] || fail "file-size limit: files left beside the target: $(ls -A)"

if [ -w /dev/full ]; then
    ln -s /dev/full FULL.PVX
    output=$(setsid -w "$binary" SCREEN FULL.PVX </dev/null)
    code=$?
    [ "$code" -eq 1 ] || fail "full device: exit code $code, not 1"
    [ "$output" = $'\nVORTANEX was unable to write output file FULL.PVX!' ] ||
        fail "full device: printed '$output'"
    rm FULL.PVX
fi

setsid -w "$binary" SCREEN shot.pvx </dev/null >/dev/null
code=$?
[ "$code" -eq 0 ] || fail "no limit: exit code $code, not 0"
[ "$(stat -c %s shot.pvx)" -eq 4010 ] || fail "no limit: shot.pvx is $(stat -c %s shot.pvx) bytes"

[ "$failures" -eq 0 ] && echo "all display-file write failure checks passed"
exit "$failures"
