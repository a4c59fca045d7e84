#!/usr/bin/env bash
# make_code_page_glyphs, the generator of the code pages' glyph tables (built
# beside the binary): it takes console-data's fonts of a code page as they
# stand, with the code page's characters from iconv, and refuses a missing
# font, naming the package, a font in another code page's order, a file of
# another code page, a height that is not the font's, and a code page that
# is 437 or that the C library does not know.
# Usage: bash code_page_generator_test.sh BINARY SOURCE_DIR
set -u
build=$(dirname "$(realpath "$1")")
generator=$build/make_code_page_glyphs
fonts=$(sed -n 's/^VORTANEX_CONSOLE_FONTS:PATH=//p' "$build/CMakeCache.txt")
source "$2/tests/support/script_checks.sh"

# Runs the generator on one font; expects the exit code and, on failure, a
# message that contains the given words.
check() {
    local what=$1 code_page=$2 rows=$3 font_file=$4 expected_code=$5 expected_words=$6
    local message
    message=$("$generator" out.cpp "$code_page" "$rows" "$font_file" 2>&1)
    local code=$?
    [ "$code" -eq "$expected_code" ] || fail "$what: exit code $code, not $expected_code ($message)"
    [[ "$message" == *"$expected_words"* ]] || fail "$what: said '$message'"
}

check "CP850's 8 x 16 font" 850 16 "$fonts/cp850-8x16.psf.gz" 0 ""
[ "$(grep -c '^    0x.*// 0x.. U+' out.cpp)" -eq 256 ] || fail "out.cpp does not hold 256 glyphs"
grep -q '^    {850, CP850_POINTS, &CP850_16_FONT, nullptr, nullptr},$' out.cpp ||
    fail "the code page's row: $(grep '{850' out.cpp)"
# o with a stroke in place 0x9B, the smiling face of CP437 in place 0x01.
grep -q '// 0x9B U+00F8$' out.cpp || fail "0x9B is not U+00F8: $(grep '// 0x9B ' out.cpp)"
grep -q '// 0x01 U+263A$' out.cpp || fail "0x01 is not the smiling face"
check "CP737's 8 x 8 font of a DOS code-page file" 737 8 "$fonts/737.cp" 0 ""
grep -q '// 0xEA U+0386$' out.cpp || fail "0xEA is not U+0386: $(grep '// 0xEA ' out.cpp)"
# The undefined codes of CP857 are blanks.
check "CP857's font with its Unicode table" 857 14 "$fonts/cp857-8x14.psf.gz" 0 ""
grep -q '^    \(0x0000,\)\{14\} // 0xD5 U+0020$' out.cpp || fail "0xD5 is not blank"

check "a missing font" 850 16 /nowhere/cp850-8x16.psf.gz 1 "install the Debian package console-data"
check "a font in another code page's order" 850 16 "$fonts/cp857-8x16.psf.gz" 1 \
    "position 0x8D is not U+00EC of code page 850: the font is not in the code page's order"
check "a file of another code page" 850 16 "$fonts/737.cp" 1 "the fonts of code page 737, not 850"
check "a height that is not the font's" 850 14 "$fonts/cp850-8x16.psf.gz" 1 "16 rows a glyph, not 14"
check "a height the file has not" 737 12 "$fonts/737.cp" 1 "not a height of 8, 14 or 16 rows"
echo "not a font" >not-a-font.psf
check "a file that is no font" 850 16 not-a-font.psf 1 "not-a-font.psf: not a code-page font file"
check "code page 437" 437 16 "$fonts/cp850-8x16.psf.gz" 1 "not a code page other than 437"
check "a code page the C library does not know" 999 16 "$fonts/cp850-8x16.psf.gz" 1 \
    "the C library cannot convert from CP999"

[ "$failures" -eq 0 ] && echo "all code-page generator checks passed"
exit "$failures"
