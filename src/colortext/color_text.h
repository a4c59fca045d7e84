// Colour-code text: lines of text in which @hh@ sets the attribute.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Draws a colour-code text into the screen buffer from the top-left cell.
// Positions 0 to length - 1 are drawn; buffer_bytes is how many bytes of text
// may be read at all (the look-ahead takes bytes beyond it as zero bytes).
// A CR or LF at a position where line_end_glyphs holds a non-zero byte is a
// glyph, drawn as a cell, and no part of a line end (the glyphs ◙ and ♪ of a
// text read as UTF-8).
void render_color_text(const uint8_t* text, bool colour_flag, int32_t length, size_t buffer_bytes,
                       std::span<const uint8_t> line_end_glyphs = {});
// Moves every row of the screen up by one; the bottom row is left as it was.
void scroll_up_one_line();
