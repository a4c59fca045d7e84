// Colour-code text: lines of text in which @hh@ sets the attribute.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// What the renderer asks of whoever runs it as it draws: a bell (a tone of
// frequency_hz for duration_ms) and the pause after each scroll of the
// screen. The run mode turns them into sound and time; either may be null,
// and `context` is handed to both.
struct ColorTextEvents {
    void (*ring_bell)(void* context, unsigned frequency_hz, unsigned duration_ms) = nullptr;
    void (*pause_after_scroll)(void* context, unsigned delay_ms) = nullptr;
    void* context = nullptr;
};

// Draws a colour-code text into the screen buffer from the top-left cell.
// Positions 0 to length - 1 are drawn; buffer_bytes is how many bytes of text
// may be read at all (the look-ahead takes bytes beyond it as zero bytes).
// A CR or LF at a position where line_end_glyphs holds a non-zero byte is a
// glyph, drawn as a cell, and no part of a line end (the glyphs ◙ and ♪ of a
// text read as UTF-8). Its bells and scroll pauses go to `events`.
void render_color_text(const ColorTextEvents& events, const uint8_t* text, bool colour_flag,
                       int32_t length, size_t buffer_bytes,
                       std::span<const uint8_t> line_end_glyphs = {});
// Moves every row of the screen up by one, the bottom row left as it was,
// and asks for the pause after a scroll.
void scroll_up_one_line(const ColorTextEvents& events);
