#!/usr/bin/env bash
# make_help_images, the generator of the stored help screens (built beside the
# binary): it turns two small pictures into a source of the stored images,
# and refuses pictures that do not fit the screen or the code page, naming
# the file and line.
# Usage: bash help_generator_test.sh BINARY SOURCE_DIR
set -u
generator=$(dirname "$(realpath "$1")")/make_help_images
source "$(dirname "${BASH_SOURCE[0]}")/../support/script_checks.sh"

# Runs the generator on a colour picture and a plain monochrome one; expects
# the exit code and, on failure, a message that contains the given words.
check() {
    local what=$1 expected_code=$2 expected_words=$3
    printf 'plain\n' >mono.txt
    local message
    message=$("$generator" colour.txt mono.txt out.cpp 2>&1)
    local code=$?
    [ "$code" -eq "$expected_code" ] || fail "$what: exit code $code, not $expected_code"
    [[ "$message" == *"$expected_words"* ]] || fail "$what: said '$message'"
}

printf '@1F@╔══╗ Help\n@1E@║▓▒░║\n' >colour.txt
check "a small picture" 0 ""
grep -q 'const uint16_t colour_screen_bytes = ' out.cpp || fail "no colour length in out.cpp"
grep -q 'uint8_t built_in_screens\[\] = {' out.cpp || fail "no images in out.cpp"

printf 'fits\n%081d\n' 0 >colour.txt
check "a line of 81 cells" 1 "colour.txt:2: line wider than the screen"

printf '@1F@%080d\n' 0 >colour.txt
check "80 cells and a colour code" 0 ""

printf 'price: 5 €\n' >colour.txt
check "a euro sign" 1 "colour.txt:1: a character that code page 437 does not have"

seq 1 26 >colour.txt
check "26 lines" 1 "more lines than the screen has rows"

[ "$failures" -eq 0 ] && echo "all generator checks passed"
exit "$failures"
