// XBin: binary text with a header. "XBIN" and 1A, the width and height in
// cells, the height of the font's glyphs and the flags; then, as the flags
// say, a palette of sixteen colours (6-bit levels), a font of 256 or 512
// glyphs eight pixels wide, and the image: pairs of (character, attribute)
// row after row, or each row compressed into runs. Every size the header
// gives is checked against the file before anything is read by it.
#pragma once

#include "pc/pc_text.h"
#include "pc/screen_view.h"

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t XBIN_HEADER_BYTES = 11;
constexpr size_t XBIN_PALETTE_BYTES = 48;
constexpr size_t XBIN_MOST_FONT_HEIGHT = 32;

// What an XBin's header says, checked against the file.
struct XBinHeader {
    size_t columns = 0;
    size_t rows = 0;
    bool compressed = false;
    bool non_blink = false;           // the blink bit is a bright background (iCE colours)
    const uint8_t* palette = nullptr; // its 48 bytes in the file; null when there is none
    const uint8_t* font = nullptr;    // its glyphs in the file; null when there is none
    size_t font_height = 0;           // pixel rows of a glyph (1 to 32), with a font
    size_t font_glyphs = 0;           // 256 or 512, with a font
    size_t image_at = 0;              // where the image begins in the file
};

// Whether n bytes begin with the XBin identifier, "XBIN" and 1A.
bool holds_xbin_id(const uint8_t* bytes, size_t n);
// Reads the header of an XBin of n bytes (the file without its SAUCE record
// and comments) and checks it against them: the identifier, the flags, the
// font's height, a picture of at least one cell, the palette (every level 0
// to 63), the font and an uncompressed image each whole within the n bytes.
// False, with a reason, when any of it fails.
bool read_xbin_header(const uint8_t* bytes, size_t n, XBinHeader& header, std::string& reason);
// The palette of a header that has one: its sixteen colours, each level
// widened from 6 bits to 8 (63 is FF, 42 AA, 21 55).
void read_xbin_palette(const XBinHeader& header, RgbColour palette[16]);
// Fills a view of the header's columns and rows with the image of an XBin of
// n bytes, compressed or not. False, with a reason, when a compressed row
// runs past the end of the file or its runs do not end at the row's width;
// it reads no byte past n and stores no cell past the view.
bool decode_xbin_image(const uint8_t* bytes, size_t n, const XBinHeader& header,
                       const ScreenView& view, std::string& reason);
