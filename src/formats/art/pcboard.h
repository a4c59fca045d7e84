// PCBoard colour codes (.PCB): text with CR LF (or LF) line ends, drawn on
// a canvas 80 columns wide, in which @X and two hexadecimal digits set the
// colour (the background, then the foreground: the two digits of a PC
// attribute, @X1F white on blue) and the BBS's @ macros act or are left out:
// @CLS@ clears the canvas and puts the cursor home, @CLREOL@ blanks the rest
// of the row in the colour in force, @POS:n@ moves the cursor to column n of
// its row; the others (the caller's name, the time, pauses, the bell ...)
// draw nothing in a picture and are left out. A TAB moves to the next column
// that is a multiple of 8; 1A ends the text; any other byte is a glyph.
#pragma once

#include "formats/art/binary_text.h"
#include "pc/screen_view.h"

#include <cstddef>
#include <cstdint>

constexpr size_t PCBOARD_COLUMNS = 80;
// The colour in force before the text sets one: light grey on black.
constexpr uint8_t PCBOARD_START_ATTRIBUTE = 0x07;

// Whether n bytes hold a PCBoard colour code: @X followed by two
// hexadecimal digits (of either letter case).
bool holds_pcboard_colour_code(const uint8_t* bytes, size_t n);
// The size of the picture that a PCBoard text of n bytes draws on a canvas
// `columns` wide: as many rows as reach the last cell drawn since the last
// @CLS@ (at least one).
ArtSize measure_pcboard(const uint8_t* bytes, size_t n, size_t columns);
// Draws a PCBoard text of n bytes into a view of its measured size (the
// cells it does not draw blanks in 00). It reads no byte past n and stores
// no cell past the view.
void decode_pcboard(const uint8_t* bytes, size_t n, const ScreenView& view);
