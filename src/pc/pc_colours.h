// Colours of 24 bits beside the PC's sixteen: the colours a cell may carry
// of its own, and the one rule by which such a colour becomes the nearest PC
// colour (for display files, colour-code text and the emulated screen).
#pragma once

#include "pc/pc_text.h"

#include <cstdint>

// The colours of 24 bits that one cell is shown in, where a source gives
// them; a colour that the source did not give is the attribute's.
struct CellColours {
    RgbColour foreground{0, 0, 0};
    RgbColour background{0, 0, 0};
    bool has_foreground = true;
    bool has_background = true;
};

// The distance of two colours: the squared Euclidean distance of their red,
// green and blue levels (0 to 255, as sRGB gives them).
uint32_t measure_colour_distance(const RgbColour& a, const RgbColour& b);
// The PC colour nearest to a colour by that distance, among the first
// `count` of the PC's palette (16, or 8 for a background without iCE
// colours); of two as near, the lower number.
uint8_t find_nearest_pc_colour(const RgbColour& colour, int count = 16);
// Whether a colour is one of the first `count` of the PC's palette, which an
// attribute shows as it is.
bool is_pc_colour(const RgbColour& colour, int count = 16);
// The attribute nearest to a foreground and a background of 24 bits: the
// nearest of the sixteen foregrounds, and of the eight backgrounds (sixteen
// with iCE colours, the bright ones in the blink bit).
uint8_t find_nearest_pc_attribute(const RgbColour& foreground, const RgbColour& background,
                                  bool ice_colours = false);
