// The glyphs of the code pages other than 437 that SAUCE's font names name
// ("IBM VGA 850", "IBM EGA 866"): the ROM fonts of fonts-pc drawn in each
// code page's order, made at build time beside the CP437 glyphs (see
// tools/make_cp437_glyphs.cpp).
#pragma once

#include "formats/picture/cp437_glyphs.h"

#include <cstddef>

// One ROM font (VGA8_FONT ...) and its glyphs in a code page.
struct CodePageFont {
    const RomFont* rom_font;
    const RomFont* glyphs;
};

// One code page: its name as SAUCE writes it after the font's ("850",
// "MIK"), the Unicode character of each of its 256 codes (CP437's from 0x00
// to 0x7F, as every DOS code page's hardware font draws them; a blank where
// the code page leaves a code undefined), and every ROM font in its order.
struct CodePage {
    const char* name;
    const char32_t* code_points;
    const CodePageFont* fonts;
    size_t font_count;
};

extern const CodePage CODE_PAGES[];
extern const size_t CODE_PAGE_COUNT;
