// iCE Draw (.IDF): a header of 12 bytes (04 and "1.4", or "1.3" in older
// files; then the corners of the picture as four 16-bit numbers x1, y1, x2,
// y2), the image as pairs of (character, attribute) of which the pair 01 00
// starts a run (a 16-bit count, then the pair it repeats), then a font of
// 256 glyphs of 8 x 16 and a palette of 16 colours (6-bit levels) at the
// end. The cells fill rows of x2 + 1 columns in order. Nothing in the header
// is trusted: the corners are checked against each other and the image, and
// every run against the image's bytes.
#pragma once

#include "formats/art/binary_text.h"
#include "pc/pc_text.h"
#include "pc/screen_view.h"

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t ICEDRAW_HEADER_BYTES = 12;
constexpr size_t ICEDRAW_FONT_HEIGHT = 16;
constexpr size_t ICEDRAW_FONT_GLYPHS = 256;
constexpr size_t ICEDRAW_TAIL_BYTES = 16 * 256 + 48; // the font, then the palette

// What an iCE Draw file holds, checked against its bytes.
struct IceDrawFile {
    ArtSize size;                     // x2 + 1 columns, the rows that the image fills
    size_t cells = 0;                 // that the image gives
    size_t image_end = 0;             // where the font begins
    const uint8_t* font = nullptr;    // its 4096 bytes
    const uint8_t* palette = nullptr; // its 48 bytes
};

// Whether n bytes begin with the identifier of iCE Draw: 04 and "1.4" or "1.3".
bool holds_icedraw_id(const uint8_t* bytes, size_t n);
// Reads an iCE Draw file of n bytes (the file without its SAUCE record and
// comments): the identifier, corners that do not cross (x1 <= x2, y1 <= y2),
// the font and the palette whole after the header (every level 0 to 63), and
// an image of at least one cell, each pair and run whole before the font, that
// fills no more rows than y2 + 1. False, with a reason, when any of it fails.
bool read_icedraw_file(const uint8_t* bytes, size_t n, IceDrawFile& file, std::string& reason);
// The palette of a file, widened to 8 bits a level.
void read_icedraw_palette(const IceDrawFile& file, RgbColour palette[16]);
// Fills a view of the file's size with its image (the cells it does not
// reach blanks in 00); it reads no byte past the image.
void decode_icedraw_image(const uint8_t* bytes, const IceDrawFile& file, const ScreenView& view);
