// The PC's text screen in numbers: the bytes of a cell and of a console
// line, the bits of an attribute and the order of the PC's colours.
#pragma once

#include <cstdint>

// Character bytes.
constexpr uint8_t BLANK = 0x20;
constexpr uint8_t BELL = 0x07;
constexpr uint8_t BACKSPACE = 0x08;
constexpr uint8_t TAB = 0x09;
constexpr uint8_t LINE_FEED = 0x0A;
constexpr uint8_t CARRIAGE_RETURN = 0x0D;
constexpr uint8_t END_OF_FILE = 0x1A;
constexpr uint8_t ESCAPE = 0x1B;

// Attribute bytes and their bits: foreground in bits 0 to 3 (bit 3 bright),
// background in bits 4 to 6, blink in bit 7.
constexpr uint8_t NORMAL_ATTRIBUTE = 0x07; // light grey on black
constexpr uint8_t BRIGHT_WHITE_ATTRIBUTE = 0x0F;
constexpr uint8_t FOREGROUND_MASK = 0x0F;
constexpr uint8_t BRIGHT_BIT = 0x08;
constexpr uint8_t BACKGROUND_MASK = 0x70;
constexpr uint8_t BLINK_BIT = 0x80;

// The ANSI colour number (0-7) of each PC colour (0-7): the PC counts black,
// blue, green, cyan, red, magenta, brown, light grey; ANSI counts black, red,
// green, yellow, blue, magenta, cyan, white. The table is its own inverse, so
// it also gives the PC colour of an ANSI colour number.
constexpr uint8_t ANSI_OF_PC_COLOUR[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A colour as red, green and blue levels.
struct RgbColour {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// The PC's sixteen colours in its order: black, blue, green, cyan, red,
// magenta, brown, light grey, then the eight bright ones. Each level is 0x00
// or 0xAA, plus 0x55 for a bright colour; brown has green at 0x55, not 0xAA.
constexpr RgbColour PC_PALETTE[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};
