// The glyphs of the PNG target: 8 x 16 pixels for each CP437 code, made at
// build time from GNU Unifont (see tools/make_cp437_glyphs.cpp).
#pragma once

#include <cstdint>

// Glyph rows from the top, one byte a row, the leftmost pixel in the high bit;
// the codes 0x00, 0x20 and 0xFF are blank.
extern const uint8_t CP437_GLYPHS[256][16];
