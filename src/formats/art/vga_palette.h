// The VGA's colour registers as art files keep them: red, green and blue
// levels of 6 bits (0 to 63) for each colour, three bytes a colour.
#pragma once

#include "pc/pc_text.h"

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t VGA_COLOUR_BYTES = 3;
constexpr uint8_t MOST_VGA_LEVEL = 63;

// Checks the levels of `count` colours: each 0 to 63. False, with a reason
// that names the first colour out of range ("palette: colour 3 has a red
// level of 64, above 63"), when one is not.
bool check_vga_levels(const uint8_t* levels, size_t count, std::string& reason);
// A colour of the registers, each level widened from 6 bits to 8 as the
// VGA's digital-to-analogue converter shows it: (v << 2) | (v >> 4), so 63
// is FF, 42 AA and 21 55.
RgbColour widen_vga_colour(const uint8_t* levels);
