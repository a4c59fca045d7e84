// The colour-code text writer: the top rows of the screen captured as text.
#pragma once

#include "pc/screen_view.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The writer's rows are 80 cells, 160 bytes apart in the screen buffer,
// whatever the screen's width: colour-code text holds 80-column rows.
constexpr size_t COLOR_TEXT_ROW_CELLS = 80;

// Gives blank cells the attribute of the cell after them where the
// backgrounds agree, over the first rows x columns cells of the screen.
void blend_blank_attributes(const ScreenView& screen, uint16_t rows);
// How colour-code text is written: in CP437 with CR LF line ends, as the PC
// wrote it, or in UTF-8 with LF line ends, for the editors of Linux.
enum class ColorTextEncoding { CP437, UTF8 };

// The top line_count writer rows of the screen as colour-code text. The
// screen itself is changed as the writer prepares it: blank cells blended,
// each row's trailing blanks on black made 0x00.
//
// In CP437 every cell is its byte, and a row ends at its first 0x00. In UTF-8
// every cell is the Unicode character of its glyph, so that the text reads
// back as the same cells: 01 to 1F and 7F as their glyphs (☺ to ▼, and ⌂;
// ◙ and ♪, the glyphs of LF and CR, read back as those cells and never as
// line ends), 0x00 as ␀ (U+2400) up to the row's trimmed blanks, 0xFF as the
// no-break space; the text begins with a byte order mark when nothing else
// in it tells UTF-8 (looks_like_utf8_text).
std::string encode_color_text(const ScreenView& screen, uint8_t line_count,
                              ColorTextEncoding encoding = ColorTextEncoding::CP437);
// Whether the first n bytes of a text begin as every text that
// encode_color_text writes begins: after a UTF-8 byte order mark or none, a
// colour code @hh@ of two hex digits (in either letter case).
bool begins_with_colour_code(const uint8_t* text, size_t n);
