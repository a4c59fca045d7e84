#!/usr/bin/env bash
# make_cp437_glyphs, the generator of the PNG glyphs (built beside the
# binary): it makes the table of 256 glyphs from the font, and refuses a
# missing font, naming the package, and a font whose glyph of a CP437
# character is missing or not 8 x 16.
# Usage: bash glyph_generator_test.sh BINARY SOURCE_DIR
set -u
build=$(dirname "$(realpath "$1")")
generator=$build/make_cp437_glyphs
font=$(sed -n 's/^VORTANEX_GLYPH_FONT:FILEPATH=//p' "$build/CMakeCache.txt")
source "$2/tests/support/script_checks.sh"

# Runs the generator on a font; expects the exit code and, on failure, a
# message that contains the given words.
check() {
    local what=$1 font_file=$2 expected_code=$3 expected_words=$4
    local message
    message=$("$generator" "$font_file" out.cpp 2>&1)
    local code=$?
    [ "$code" -eq "$expected_code" ] || fail "$what: exit code $code, not $expected_code"
    [[ "$message" == *"$expected_words"* ]] || fail "$what: said '$message'"
}

check "the installed font" "$font" 0 ""
[ "$(grep -c '^    {0x' out.cpp)" -eq 256 ] || fail "out.cpp does not hold 256 glyphs"
# A as the font draws it, in CP437 place 0x41; the smiling face U+263A in place 0x01.
a_bits=$(sed -n 's/^0041://p' "$font" | sed 's/\(..\)/0x\1, /g; s/, $//')
grep -qF "{$a_bits}, // 0x41 U+0041" out.cpp || fail "the glyph of A is not the font's"
grep -q '// 0x01 U+263A' out.cpp || fail "0x01 is not the smiling face"
grep -q '^    {0x00\(, 0x00\)\{15\}}, // 0xFF U+0020' out.cpp || fail "0xFF is not blank"

check "a missing font" /nowhere/unifont.hex 1 "install the Debian package unifont"

grep -v '^2302:' "$font" >no-house.hex
check "no glyph for the house of 0x7F" no-house.hex 1 "has no glyph for U+2302 (CP437 code 127)"

sed 's/^263A:.*/263A:'"$(printf '0%.0s' $(seq 64))"'/' "$font" >wide-face.hex
check "a face 16 pixels wide" wide-face.hex 1 "the glyph of U+263A (CP437 code 1) is not 8 x 16 pixels"

[ "$failures" -eq 0 ] && echo "all generator checks passed"
exit "$failures"
