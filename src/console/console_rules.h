// What the escape parser hands to the console rules: single bytes outside a
// sequence, runs of glyphs, and finished ESC [ sequences.
#pragma once

#include "console/escape_parser.h"

#include <cstddef>
#include <cstdint>

// Parameter `index` of a sequence: missing or 0 gives `fallback`, and a value
// above `maximum` gives `maximum`.
int read_parameter(const ControlSequence& sequence, size_t index, int fallback, int maximum);
// Takes the screen's size and cursor at the start of a console write: until
// end_console_write the rules move a cursor of their own.
void begin_console_write();
// Hands the rules' cursor to the machine's cursor setter when it moved.
void end_console_write();
// The cursor column (from 1) as the rules see it during a write.
int get_console_cursor_column();
// Draws a run of glyphs at the cursor, each as carry_out_byte draws it: bytes
// that carry_out_byte draws (never ESC, CR, LF, BS or BEL).
void draw_glyphs(const uint8_t* glyphs, size_t n);
// Carries out a byte as an ordinary character, outside an escape sequence: a
// control or a glyph (an ESC that reaches it is a glyph).
void carry_out_byte(uint8_t c);
// Carries out a finished sequence by its final byte.
void carry_out_sequence(const ControlSequence& sequence);
// Whether a BEL was carried out since the last call (the rules do not sound it).
bool take_bell();
// Puts the rules' own state back as at program start.
void reset_console_rules();
