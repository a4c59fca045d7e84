#!/usr/bin/env bash
# The memcheck step's verdict on a run of the test binary: an excepted
# failure passes, while a crash, an unexpected failure or a run cut short
# fails, whatever else the output holds.
#   memcheck_verdict_test.sh BINARY SOURCE_DIR
set -euo pipefail
root=$2
verdict=$root/.ci/memcheck-verdict
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'Known.Fails  runs as another user\n' >"$work/exceptions"

summary='[==========] 3 tests from 1 test suite ran. (5 ms total)'
passed="$summary"$'\n''[  PASSED  ] 3 tests.'
excepted="$summary"$'\n''[  FAILED  ] Known.Fails'$'\n''[  FAILED  ] 1 test, listed below:'
other="$summary"$'\n''[  FAILED  ] Surprise.Fails'
cut_short='[ RUN      ] Some.Test'

failures=0
# check WHAT OUTPUT STATUS EXPECTED(pass|fail)
check() {
  printf '%s\n' "$2" >"$work/out"
  local got=pass
  bash "$verdict" "$work/out" "$3" "$work/exceptions" >/dev/null 2>&1 || got=fail
  if [ "$got" != "$4" ]; then
    echo "FAIL: $1: the verdict is $got, not $4"
    failures=$((failures + 1))
  fi
}
check "every test passed" "$passed" 0 pass
check "only an excepted test failed" "$excepted" 1 pass
check "an excepted failure, then a crash (139)" "$excepted" 139 fail
check "an excepted failure, then an abort (134)" "$excepted" 134 fail
check "a test that is not excepted failed" "$other" 1 fail
check "status 1 with no failed test named" "$passed" 1 fail
check "the binary ended inside a test" "$cut_short" 139 fail
check "the binary ended inside a test with status 0" "$cut_short" 0 fail
[ "$failures" -eq 0 ] && echo "memcheck verdict: every case as expected"
exit "$failures"
