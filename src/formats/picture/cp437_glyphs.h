// The glyphs of the picture targets: the PC's ROM fonts, 256 glyphs each in
// CP437 order, made at build time from the Debian package fonts-pc (see
// tools/make_cp437_glyphs.cpp), and the same fonts in other code pages
// (code_page_glyphs.h).
#pragma once

#include <cstddef>
#include <cstdint>

// One ROM font as the PC's video card drew it.
struct RomFont {
    const char* family;   // the outline font's family name: "Px IBM VGA8"
    size_t width_pixels;  // 8 or 9
    size_t height_pixels; // 8, 14 or 16
    size_t em_pixels;     // the outline font's size (em) that draws these glyphs
    // Glyph after glyph, height_pixels rows each from the top, the leftmost
    // pixel in bit 15, CP437's 256 first; the codes 0x00, 0x20 and 0xFF are
    // blank.
    const uint16_t* rows;
    const unsigned char* file; // the outline font's file (TrueType), for pages
    size_t file_bytes;
    // In another code page than 437: the number of the glyph of each code
    // 0x80 to 0xFF among `rows` (which hold CP437's 256 glyphs first, then
    // the other glyphs of the code pages, each once); nullptr in CP437.
    const uint16_t* high_glyphs;
};

// The rows of a font's glyph of a code, from the top.
inline const uint16_t* find_glyph_rows(const RomFont& font, uint8_t code) {
    size_t glyph =
        code >= 0x80 && font.high_glyphs != nullptr ? font.high_glyphs[code - 0x80] : code;
    return font.rows + glyph * font.height_pixels;
}

extern const RomFont VGA8_FONT; // the VGA's 8 x 16 glyphs (its 640 x 400 text mode)
extern const RomFont VGA9_FONT; // the VGA's 9 x 16 glyphs (720 x 400), as the screen shows them
extern const RomFont EGA8_FONT; // the EGA's 8 x 14 glyphs
extern const RomFont CGA_FONT;  // the CGA's 8 x 8 glyphs, also the VGA's for 50 rows
