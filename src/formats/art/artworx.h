// ArtWorx (.ADF): a version byte (1), the VGA's 64 colour registers (red,
// green and blue, 6 bits each), a font of 256 glyphs of 8 x 16, then binary
// text 80 columns wide to the end. The sixteen attribute colours are the
// registers that the EGA's palette points at: 0-5, 20, 7, 56-63.
#pragma once

#include "formats/art/binary_text.h"
#include "pc/pc_text.h"
#include "pc/screen_view.h"

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t ARTWORX_COLUMNS = 80;
constexpr size_t ARTWORX_REGISTERS = 64;
constexpr size_t ARTWORX_FONT_HEIGHT = 16;
constexpr size_t ARTWORX_FONT_GLYPHS = 256;
constexpr size_t ARTWORX_IMAGE_AT = 1 + 3 * ARTWORX_REGISTERS + 16 * 256; // 4289

// What an ArtWorx file holds, checked against its bytes.
struct ArtworxFile {
    const uint8_t* registers = nullptr; // the 192 bytes of its 64 colour registers
    const uint8_t* font = nullptr;      // its 4096 bytes of glyphs
    ArtSize size;                       // of its image, 80 columns wide
};

// Reads an ArtWorx file of n bytes (the file without its SAUCE record and
// comments): its version 1, its registers (each level 0 to 63), its font
// and at least one cell of image, each whole within the n bytes; the image
// is measured as binary text 80 columns wide. False, with a reason, when any
// of it fails.
bool read_artworx_file(const uint8_t* bytes, size_t n, ArtworxFile& file, std::string& reason);
// The sixteen attribute colours of a file's registers, widened to 8 bits.
void read_artworx_palette(const ArtworxFile& file, RgbColour palette[16]);
// Fills a view of the file's size with its image, as binary text.
void decode_artworx_image(const uint8_t* bytes, size_t n, const ScreenView& view);
