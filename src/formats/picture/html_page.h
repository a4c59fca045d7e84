// HTML pages of a picture: one self-contained UTF-8 HTML5 file holding the
// picture as a <pre> of the CP437 glyphs, coloured by CSS classes.
#pragma once

#include "formats/picture/picture_colours.h"
#include "formats/picture/picture_face.h"
#include "pc/screen_view.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Encodes the top rows of a picture (at most all of its rows) as an HTML
// page titled `title` (UTF-8; it is escaped here). The classes give the
// colours' palette. Each run of cells of one attribute is one span, its
// classes the foreground (f0-f15, f0-f7 with eight foregrounds) and the
// background (b0-b7, or b0-b15 with iCE colours); a blinking cell (bit 7,
// without iCE colours) blinks by a CSS animation; a cell's own colours of 24
// bits, where the colours give them, are a style over its classes. The blanks on black that
// end a row are left out. With the colour flag false every cell is in
// attribute 7. The face gives the font (its family as fonts-pc installs it,
// "Px IBM VGA8", or "Px IBM VGA9" for 9-dot cells, before the fallbacks;
// with embed_font the font file itself, in base64, with its licence note),
// its size and row height times the scale, and the DOS aspect as a CSS
// stretch; the page has no margin, and its background is the palette's
// colour 0.
std::string encode_html(const ScreenView& picture, size_t rows, const PictureColours& colours,
                        const std::string& title, const PictureFace& face = PictureFace{});
// Whether the first n bytes of a file begin as a page that encode_html
// writes: its head and title, then a style sheet that begins with the note
// of a font that the page carries or holds the rule of the picture's <pre>.
bool begins_as_html_page(const uint8_t* bytes, size_t n);
