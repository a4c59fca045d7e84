// The built-in help screens as the program stores them: two scrambled
// display-file images one after the other, the colour variant first. The
// bytes are generated at build time from the pictures help_colour.txt and
// help_monochrome.txt beside this file.
#pragma once

#include <cstdint>

// Start value and step of the running key that scrambles the stored images.
constexpr uint8_t SCRAMBLE_START_KEY = 0xA5;
constexpr uint8_t SCRAMBLE_KEY_STEP = 0x3B;

// Both stored images, the colour variant first.
extern const uint8_t built_in_screens[];
// Lengths of the two variants in bytes.
extern const uint16_t colour_screen_bytes;
extern const uint16_t monochrome_screen_bytes;
