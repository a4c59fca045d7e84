// How a picture's attributes are shown by the encoders of images and pages.
#pragma once

#include "pc/pc_text.h"

#include <array>
#include <cstdint>

struct PictureColours {
    bool colour_flag = true;  // false: every cell in attribute 7
    bool ice_colours = false; // the blink bit is a bright background, not blink
    // The foreground's bit 3 chooses a glyph of a 512-glyph font, not a
    // bright colour: eight foreground colours (XBin's 512-character mode).
    bool eight_foregrounds = false;
    // The sixteen colours of images and pages: the PC's, or a picture's own.
    std::array<RgbColour, 16> palette = std::to_array(PC_PALETTE);
    // Coloured text in the palette's own colours as 24-bit SGR, not the
    // terminal's sixteen.
    bool true_colour = false;
};

// The attribute that a cell of this attribute is shown in: 7 without the
// colour flag; with eight foregrounds, its bit 3 left out.
inline uint8_t choose_shown_attribute(uint8_t attribute, const PictureColours& colours) {
    if (!colours.colour_flag) return NORMAL_ATTRIBUTE;
    return colours.eight_foregrounds ? static_cast<uint8_t>(attribute & ~BRIGHT_BIT) : attribute;
}
