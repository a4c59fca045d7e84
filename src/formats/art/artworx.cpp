// ArtWorx: the header's parts checked against the file, the palette taken
// from the registers the attribute's colours use, the image as binary text.
#include "formats/art/artworx.h"

#include "formats/art/vga_palette.h"

namespace {

constexpr uint8_t ARTWORX_VERSION = 1;
constexpr size_t REGISTERS_AT = 1;
constexpr size_t FONT_AT = REGISTERS_AT + VGA_COLOUR_BYTES * ARTWORX_REGISTERS;
// The register of each attribute colour: where the EGA's default palette
// registers point.
constexpr uint8_t COLOUR_REGISTERS[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

} // namespace

bool read_artworx_file(const uint8_t* bytes, size_t n, ArtworxFile& file, std::string& reason) {
    file = ArtworxFile{};
    if (n <= ARTWORX_IMAGE_AT) {
        reason = "truncated: " + std::to_string(n) + (n == 1 ? " byte" : " bytes") +
                 ", too few for the ArtWorx header of 4,289 bytes (its version, 64 colour "
                 "registers and a font of 256 glyphs of 8 x 16) and a cell of image";
        return false;
    }
    if (bytes[0] != ARTWORX_VERSION) {
        reason = "version " + std::to_string(bytes[0]) + ": ArtWorx files are version 1";
        return false;
    }
    if (!check_vga_levels(bytes + REGISTERS_AT, ARTWORX_REGISTERS, reason)) return false;
    if (!measure_binary_cells(bytes + ARTWORX_IMAGE_AT, n - ARTWORX_IMAGE_AT, ARTWORX_COLUMNS,
                              file.size, reason))
        return false;
    file.registers = bytes + REGISTERS_AT;
    file.font = bytes + FONT_AT;
    return true;
}

void read_artworx_palette(const ArtworxFile& file, RgbColour palette[16]) {
    for (size_t colour = 0; colour < 16; ++colour)
        palette[colour] =
            widen_vga_colour(file.registers + VGA_COLOUR_BYTES * COLOUR_REGISTERS[colour]);
}

void decode_artworx_image(const uint8_t* bytes, size_t n, const ScreenView& view) {
    if (n <= ARTWORX_IMAGE_AT) return;
    decode_binary_text(bytes + ARTWORX_IMAGE_AT, n - ARTWORX_IMAGE_AT, view);
}
