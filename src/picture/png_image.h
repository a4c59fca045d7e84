// PNG images of the screen: each cell 8 x 16 pixels, its glyph in the
// foreground colour on the background colour, in the PC's sixteen colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// True when an upper-cased name ends with ".PNG": a PNG target.
bool names_png_target(const char* name);
// Encodes rows of 80 cells (character byte, then attribute byte), row after
// row, as a PNG of 640 x 16-rows pixels with a palette of the sixteen PC
// colours, four bits a pixel. The background is bits 4-6 of the attribute,
// the foreground bits 0-3; blink is not drawn, so a blinking cell shows its
// visible phase. With the colour flag false every cell is drawn in attribute
// 7. Gives false, with `png` empty, when there is no row or libpng fails.
bool encode_screen_png(const uint8_t* cells, size_t rows, bool colour_flag,
                       std::vector<uint8_t>& png);
// Writes the top rows of the screen buffer (80 cells a row) to a PNG file;
// ends the process when the file cannot be created or not be written whole.
void write_png_file(const char* name, uint8_t rows, bool colour_flag);
