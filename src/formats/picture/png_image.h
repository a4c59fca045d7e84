// PNG images of a picture: each cell a glyph of the PC's ROM font (8 x 16
// pixels of the VGA by default, or as high as the picture's own font) in the
// foreground colour on the background colour, in the PC's sixteen colours or
// the picture's own.
#pragma once

#include "formats/picture/glyph_font.h"
#include "formats/picture/picture_colours.h"
#include "formats/picture/picture_face.h"
#include "formats/picture/png_writer.h"
#include "pc/screen_view.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Encodes the top rows of a picture (at most all of its rows) as a PNG with
// a palette of the sixteen colours (the PC's, or the colours' own palette),
// four bits a pixel, row by row: cells of the face's width (8, or 9 in 9-dot
// cells) and its font's height, the pixel rows stretched by the DOS aspect
// when it asks for it, then every pixel scale x scale. The
// background is bits 4-6 of the attribute (bits 4-7 with iCE colours), the
// foreground bits 0-3 (0-2 with eight foregrounds); blink is not drawn, so a
// blinking cell shows its visible phase. With the colour flag false every
// cell is drawn in attribute 7. Where the colours give the cells colours of
// 24 bits (and the colour flag is on), the image is RGB, eight bits a level,
// and a cell is drawn in its own colours where it has them. A font of the
// picture's own, when given, draws the glyphs instead, and its height takes
// the place of the face's. The rows are compressed as `compression` asks,
// whole when they take at most `most_whole_bytes` (png_writer.h). Gives
// false, with `png` empty, when there is no row, the font is not whole, the
// scale is not 1 to 4, or the image would be wider or taller than PNG allows.
bool encode_png(const ScreenView& picture, size_t rows, const PictureColours& colours,
                std::string& png, const GlyphFont& font = GlyphFont{},
                const PictureFace& face = PictureFace{},
                PngCompression compression = PngCompression::SMALL,
                size_t most_whole_bytes = MOST_WHOLE_PNG_BYTES);
