// A font that a picture brings with it (an XBin's): glyphs eight pixels wide
// and 1 to 32 pixel rows high, 256 of them, or 512, of which bit 3 of a
// cell's attribute chooses the second 256.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct GlyphFont {
    size_t height_pixels = 0; // 0: no font of its own, the program's glyphs
    size_t glyphs = 0;        // 256 or 512
    // One byte a pixel row, the top row first and the leftmost pixel in the
    // high bit, glyph after glyph: glyphs x height_pixels bytes.
    std::vector<uint8_t> rows;
};
