// The DOS console with its ANSI driver: console output drawn into the screen
// buffer from the cursor, as the PC's console drew it. Output passes three
// stages, in order:
//   1. the C runtime's text mode, which writes every LF as CR LF, and the DOS
//      console write, which stops at the first 0x1A of a write and turns TAB
//      into blanks up to the next tab stop (dos_console.cpp);
//   2. the escape parser, which tells text from ESC [ sequences and collects
//      their parameters (escape_parser.h);
//   3. the console rules, which carry out controls, glyphs and sequences on
//      the screen through the machine's cell primitives (console_rules.cpp).
#pragma once

#include <cstddef>

// Starts the console afresh, as at program start: attribute 07, wrapping on,
// the saved position at the top-left corner, no sequence begun.
void reset_dos_console();

// How far one console write got.
struct ConsoleWrite {
    size_t taken; // bytes of the write carried out (all of them at a 0x1A)
    bool bell;    // it stopped right after a BEL, for the caller to sound
};
// Draws console output into the screen buffer, moving the cursor, before it
// returns. It stops after each BEL: the caller sounds the bell and writes the
// rest.
ConsoleWrite write_dos_console(const char* bytes, size_t n);
// Whether the output asked for iCE colours (the blink bit shown as a bright
// background) with ESC [ ? 33 h, and did not take it back with ESC [ ? 33 l,
// since the console was reset. The cells keep their bytes either way.
bool get_console_ice_colours();
