// The console rules: what the escape parser hands them (single bytes outside
// a sequence, runs of glyphs, finished ESC [ sequences) carried out on the
// text screen of a console write, with the rules' own state in one value.
#pragma once

#include "console/control_sequence.h"
#include "pc/pc_text.h"
#include "pc/text_screen.h"

#include <cstddef>
#include <cstdint>

// What the console draws cells in. By the PC's rule, an attribute. Once a
// colour code of today's terminals has been read (since the last ESC [ 0 m
// or ESC [ m), the colours that a terminal shows, as the nearest PC colours
// in the attribute and, where no attribute holds them, in 24 bits.
struct ConsolePen {
    // By the PC's rule; the same but for reverse (7), whose colours a
    // terminal swaps; 7 read and not taken back by 27; a code of today's read.
    uint8_t attribute = NORMAL_ATTRIBUTE;
    uint8_t unreversed = NORMAL_ATTRIBUTE;
    bool reverse = false;
    bool modern = false;
    CellColours colours = NO_TRUE_COLOURS; // the colours given in 24 bits
    // What glyphs and blanks are drawn in, from the above.
    uint8_t drawn_attribute = NORMAL_ATTRIBUTE;
    CellColours drawn_colours = NO_TRUE_COLOURS;
};

// The state of the rules, from one write to the next.
struct ConsoleRules {
    ConsolePen pen;
    bool wrap = true;
    int saved_column = 1;
    int saved_row = 1;
    // A glyph in the last column wraps at the next glyph, as today's
    // terminals wrap (a text of today's), not at once as the PC's console.
    bool deferred_wrap = false;
    bool wrap_pending = false; // a glyph was drawn in the last column, its wrap deferred
    bool bell_rung = false;    // a BEL was carried out and not yet asked for
    bool ice_colours = false;  // ESC [ ? 33 h was the last word on mode 33
    // During a write: the screen it draws on, whose cursor the rules move.
    TextScreen* screen = nullptr;
};

// Reads a sequence's parameters, collected modulo 65,536, as the console's
// screen asks: modulo 256 where its columns and rows both fit in 8 bits (the
// PC's driver kept 8 bits, and its art counts on them), else as they are, so
// that every column and row of a larger screen can be reached.
void read_sequence_parameters(const ConsoleRules& rules, uint16_t* parameters, size_t count);
// Parameter `index` of a sequence: missing or 0 gives `fallback`, and a value
// above `maximum` gives `maximum`.
int read_parameter(const ControlSequence& sequence, size_t index, int fallback, int maximum);
// Starts a console write on a screen: until end_console_write the rules draw
// on it and move its cursor.
void begin_console_write(ConsoleRules& rules, TextScreen& screen);
// Ends a console write: the rules let go of its screen.
void end_console_write(ConsoleRules& rules);
// Draws a run of glyphs at the cursor, each as carry_out_byte draws it: bytes
// that carry_out_byte draws (never ESC, CR, LF, BS or BEL).
void draw_glyphs(ConsoleRules& rules, const uint8_t* glyphs, size_t n);
// Carries out a byte as an ordinary character, outside an escape sequence: a
// control or a glyph (an ESC that reaches it is a glyph).
void carry_out_byte(ConsoleRules& rules, uint8_t c);
// Carries out a finished sequence by its final byte.
void carry_out_sequence(ConsoleRules& rules, const ControlSequence& sequence);
// Whether a finished sequence sets a colour of today's terminals: an SGR with
// 38 or 48 and a whole colour after it, 90-97 or 100-107, or PabloDraw's
// ESC [ 0|1 ; R ; G ; B t.
bool reads_todays_colour(const ControlSequence& sequence);
// Whether a BEL was carried out since the last call (the rules do not sound it).
bool take_bell(ConsoleRules& rules);
