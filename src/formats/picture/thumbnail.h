// Thumbnails of a picture for a gallery: the picture as a PNG image draws it
// (its face, font and colours), made `width` pixels wide and as high in
// proportion, each pixel the average of the area it covers (not a sample),
// as an eight-bit RGB PNG.
#pragma once

#include "formats/picture/glyph_font.h"
#include "formats/picture/picture_colours.h"
#include "formats/picture/picture_face.h"
#include "formats/picture/png_writer.h"
#include "pc/screen_view.h"

#include <cstddef>
#include <string>

// The widest thumbnail.
constexpr size_t MOST_THUMBNAIL_WIDTH = 4096;

// Encodes a thumbnail of the top rows of a picture (at most all of its
// rows), `width` pixels wide (1 to MOST_THUMBNAIL_WIDTH) and as high as the
// full image's proportion gives (rounded, at least 1); false, `png` empty,
// when there is no row, the font is not whole or the compressor fails. The
// scale of the face changes nothing of it.
bool encode_thumbnail_png(const ScreenView& picture, size_t rows, const PictureColours& colours,
                          size_t width, std::string& png, const GlyphFont& font = GlyphFont{},
                          const PictureFace& face = PictureFace{},
                          PngCompression compression = PngCompression::SMALL);
