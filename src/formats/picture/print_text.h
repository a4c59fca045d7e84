// The screen as coloured text: UTF-8 with SGR colour codes, for a terminal,
// a pager or a file.
#pragma once

#include "formats/picture/code_page_glyphs.h"
#include "formats/picture/picture_colours.h"
#include "pc/screen_view.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Encodes the top rows of a picture (at most all of its rows) as one line of
// text each: every character as the UTF-8 of its glyph in the code page
// (CP437 where none is given), a complete SGR sequence where the colour
// changes (as the terminal painter writes a pen: ESC [ 0 ; foreground ;
// background [; 5] m, bright foregrounds as 90-97), none for a blank whose background is already in
// force. The blanks on a black background that end a row are left out, and every line ends with ESC
// [ 0 m and a line feed. With the colour flag false every cell is taken in attribute 7; with iCE
// colours the blink bit is a bright background (100-107) and nothing blinks; with eight foregrounds
// no foreground is bright. The terminal's own sixteen colours are used, or with true_colour the
// palette's own as 24-bit SGR (38;2;R;G;B and 48;2;R;G;B); a cell's own colours of 24 bits, where
// the colours give them, are always 38;2 and 48;2.
std::string encode_print_text(const ScreenView& picture, size_t rows, const PictureColours& colours,
                              const CodePage* code_page = nullptr);
