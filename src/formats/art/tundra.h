// TundraDraw (.TND): the byte 24 and "TUNDRA24", then a stream drawn on a
// canvas 80 columns wide from its top-left cell, wrapping at the right edge.
// Byte 1 moves the cursor (a row, then a column, each 4 bytes, big-endian,
// from 0); 2 and 4 set the foreground or the background to a colour of 24
// bits (4 bytes: 0, red, green, blue) and draw the character before them; 6
// sets both and draws its character; any other byte is a character, drawn
// in the colours in force. Colours are 24 bits from the start, light grey on
// black until the stream sets them.
#pragma once

#include "formats/art/binary_text.h"
#include "pc/pc_colours.h"
#include "pc/screen_view.h"

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t TUNDRA_COLUMNS = 80;
constexpr size_t TUNDRA_HEADER_BYTES = 9;

// Whether n bytes begin with TundraDraw's identifier: 24 and "TUNDRA24".
bool holds_tundra_id(const uint8_t* bytes, size_t n);
// Measures a TundraDraw file of n bytes (the file without its SAUCE record
// and comments): 80 columns, as many rows as reach its last drawn cell (at
// least one). False, with a reason, when it lacks the identifier, a command
// is cut off by the end of the file, or a move goes to a column past the
// 80th.
bool measure_tundra(const uint8_t* bytes, size_t n, ArtSize& size, std::string& reason);
// Fills a view of the measured size with a file's characters, each in the
// nearest PC attribute to its colours (the backgrounds among the eight
// without the blink bit), and `colours` (one a cell of the view) with their
// colours of 24 bits; the cells it does not draw are blanks in 00, black on
// black. It reads no byte past n and stores no cell past the view.
void decode_tundra(const uint8_t* bytes, size_t n, const ScreenView& view, CellColours* colours);
