#!/usr/bin/env bash
# make_cp437_glyphs, the generator of the glyph tables (built beside the
# binary): it rasterises the fonts of fonts-pc into tables of 256 glyphs in
# CP437 order, and of the glyphs 0x80 to 0xFF in other code pages' order,
# and refuses a missing font, naming the package, a file that is no font, a
# cell size that the font's pixels do not fill, code page 437 as another,
# a code page that the C library cannot convert and one whose characters
# the font has not all.
# Usage: bash glyph_generator_test.sh BINARY SOURCE_DIR
set -u
build=$(dirname "$(realpath "$1")")
generator=$build/make_cp437_glyphs
fonts=$(sed -n 's/^VORTANEX_PC_FONTS:PATH=//p' "$build/CMakeCache.txt")
source "$2/tests/support/script_checks.sh"

# Runs the generator on a font and a cell; expects the exit code and, on
# failure, a message that contains the given words.
check() {
    local what=$1 font_file=$2 cell=$3 expected_code=$4 expected_words=$5
    local message
    message=$("$generator" out.cpp FONT "$font_file" "$cell" 2>&1)
    local code=$?
    [ "$code" -eq "$expected_code" ] || fail "$what: exit code $code, not $expected_code ($message)"
    [[ "$message" == *"$expected_words"* ]] || fail "$what: said '$message'"
}

check "the VGA's 8 x 16 font" "$fonts/Px_IBM_VGA8.ttf" 8x16 0 ""
[ "$(grep -c '^    0x.*// 0x.. U+' out.cpp)" -eq 256 ] || fail "out.cpp does not hold 256 glyphs"
grep -q '^const RomFont FONT = {"Px IBM VGA8", 8, 16, 16, FONT_ROWS, FONT_FILE, [0-9]*, nullptr};' out.cpp ||
    fail "the font's family, cell and size: $(grep '^const RomFont' out.cpp)"
# A as the VGA draws it, in CP437 place 0x41; the smiling face U+263A in
# place 0x01; 0xFF blank.
a_rows="0x0000,0x0000,0x1000,0x3800,0x6C00,0xC600,0xC600,0xFE00,0xC600,0xC600,0xC600,0xC600,0x0000,0x0000,0x0000,0x0000,"
grep -qF "    $a_rows // 0x41 U+0041" out.cpp || fail "the glyph of A: $(grep '// 0x41 ' out.cpp)"
grep -q '// 0x01 U+263A' out.cpp || fail "0x01 is not the smiling face"
grep -q '^    \(0x0000,\)\{16\} // 0xFF U+0020' out.cpp || fail "0xFF is not blank"
check "the VGA's 9 x 16 font" "$fonts/Px_IBM_VGA9.ttf" 9x16 0 ""
# The ninth column of the line-drawing glyph C4 (─) repeats the eighth.
grep -q '0xFF80,.*// 0xC4 ' out.cpp || fail "the 9-dot ─ is not 9 pixels wide: $(grep '// 0xC4 ' out.cpp)"

# Runs the generator on the VGA's 8 x 16 font in a code page; expects the
# exit code and, on failure, a message that contains the given words.
check_code_page() {
    local what=$1 code_page=$2 expected_code=$3 expected_words=$4
    local message
    message=$("$generator" out.cpp --code-page "$code_page" FONT "$fonts/Px_IBM_VGA8.ttf" 8x16 2>&1)
    local code=$?
    [ "$code" -eq "$expected_code" ] || fail "$what: exit code $code, not $expected_code ($message)"
    [[ "$message" == *"$expected_words"* ]] || fail "$what: said '$message'"
}

# The number of the glyph of a code 0x80 to 0xFF in a code page's table of
# out.cpp.
glyph_number() {
    local name=$1 code=$2
    sed -n "/^static const uint16_t ${name}_GLYPHS\[\] = {/,/^};/p" out.cpp | tr -c '0-9\n' ' ' |
        tail -n +2 | tr -s ' \n' '\n\n' | grep . | sed -n "$((code - 0x80 + 1))p"
}

check_code_page "code page 850" 850 0 ""
[ "$(grep -c '^    0x.*// 0x.. U+' out.cpp)" -eq 256 ] || fail "out.cpp does not hold CP437's 256 glyphs"
# The glyphs that CP437 has not follow its 256, each once; the others are
# CP437's: 850's 0x80 is CP437's C with a cedilla, 0x9B o with a stroke.
[ "$(glyph_number FONT_CP850 0x80)" = 128 ] || fail "850's 0x80 is not CP437's glyph 128"
number=$(glyph_number FONT_CP850 0x9B)
[ "$number" -ge 256 ] || fail "850's 0x9B is glyph $number"
[ "$(grep '^    0x' out.cpp | sed -n "$((number + 1))p" | sed 's/.*\/\/ //')" = "U+00F8 (code page 850, 0x9B)" ] ||
    fail "glyph $number is not 850's o with a stroke"
grep -q '^    {"850", CP850_POINTS, CP850_FONTS, 1},$' out.cpp ||
    fail "the code page's row: $(grep '{"850"' out.cpp)"
grep -q '^    {&FONT, &FONT_CP850},$' out.cpp || fail "the code page's font: $(grep '{&FONT' out.cpp)"
grep -q '^static const RomFont FONT_CP850 = {"Px IBM VGA8", 8, 16, 16, FONT_ROWS, FONT_FILE, [0-9]*, FONT_CP850_GLYPHS};' out.cpp ||
    fail "the code page's RomFont: $(grep 'RomFont FONT_CP850' out.cpp)"
# The undefined codes of 857 are blank: CP437's glyph 0.
check_code_page "code page 857" 857 0 ""
[ "$(glyph_number FONT_CP857 0xD5)" = 0 ] || fail "857's 0xD5 is not blank"
check_code_page "872, 855 with the euro sign" 872 0 ""
grep -q '// U+20AC (code page 872, 0xCF)$' out.cpp || fail "872's 0xCF is not the euro sign"
check_code_page "code page 437" 437 1 "not a code page other than 437"
check_code_page "a code page the C library does not know" 720 1 "the C library cannot convert from CP720"
check_code_page "a code page the font does not cover" 864 1 "of code page 864)"

check "a missing font" /nowhere/Px_IBM_VGA8.ttf 8x16 1 "install the Debian package fonts-pc"
echo "not a font" >not-a-font.ttf
check "a file that is no font" not-a-font.ttf 8x16 1 "cannot read the font not-a-font.ttf"
check "a height its pixels do not fill" "$fonts/Px_IBM_VGA8.ttf" 8x15 1 "is not drawn on whole pixels at 15 pixels high"
check "a width that is not its glyphs'" "$fonts/Px_IBM_VGA8.ttf" 9x16 1 "is not 9 pixels wide"

[ "$failures" -eq 0 ] && echo "all generator checks passed"
exit "$failures"
