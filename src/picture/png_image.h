// PNG images of a picture: each cell 8 x 16 pixels, its glyph in the
// foreground colour on the background colour, in the PC's sixteen colours.
#pragma once

#include "pc/screen_view.h"
#include "picture/picture_colours.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Encodes the top rows of a picture (at most all of its rows) as a PNG of
// 8 x columns by 16 x rows pixels with a palette of the sixteen PC colours,
// four bits a pixel, row by row. The background is bits 4-6 of the
// attribute (bits 4-7 with iCE colours), the foreground bits 0-3; blink is
// not drawn, so a blinking cell shows its visible phase. With the colour flag
// false every cell is drawn in attribute 7. Gives false, with `png` empty,
// when there is no row or libpng fails.
bool encode_png(const ScreenView& picture, size_t rows, const PictureColours& colours,
                std::string& png);
