// The glyphs of the code pages other than 437 that SAUCE's font names name
// ("IBM VGA 850"): the console fonts of the Debian package console-data, in
// each code page's own order, made at build time (see
// tools/make_code_page_glyphs.cpp).
#pragma once

#include "formats/picture/cp437_glyphs.h"

#include <cstddef>

// One code page: the Unicode character of each of its 256 codes (its
// glyphs of CP437 below 0x20 and at 0x7F, as its fonts draw them) and its
// fonts, eight pixels wide, of the VGA's 16 rows, the EGA's 14 and the 8 of
// 50 or 43 rows; nullptr where console-data has none in its order.
struct CodePage {
    unsigned number; // 850
    const char32_t* code_points;
    const RomFont* rows_16;
    const RomFont* rows_14;
    const RomFont* rows_8;
};

extern const CodePage CODE_PAGES[];
extern const size_t CODE_PAGE_COUNT;
