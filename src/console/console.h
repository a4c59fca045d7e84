// The DOS console with its ANSI driver: console output drawn into the screen
// buffer from the cursor, as the PC's console drew it. Output passes three
// stages, in order:
//   1. the C runtime's text mode, which writes every LF as CR LF, and the DOS
//      console write, which stops at the first 0x1A of a write and turns TAB
//      into blanks up to the next tab stop (dos_console.cpp);
//   2. the escape parser, which tells text from ESC [ sequences and collects
//      their parameters (escape_parser.h);
//   3. the console rules, which carry out controls, glyphs and sequences on
//      the text screen it is given (console_rules.cpp).
// A console is a value: its parser's and its rules' state. Each draws on the
// screen that each write is given, so that several pictures can be drawn at
// once, each by a console of its own on a screen of its own.
#pragma once

#include "console/console_rules.h"
#include "console/escape_parser.h"
#include "pc/text_screen.h"

#include <cstddef>
#include <cstdint>

// A DOS console with its ANSI driver. A fresh one is as at program start:
// attribute 07, wrapping on, the saved position at the top-left corner, no
// sequence begun, no iCE colours asked for.
struct DosConsole {
    EscapeParser parser;
    ConsoleRules rules;
};

// How far one console write got.
struct ConsoleWrite {
    size_t taken; // bytes of the write carried out (all of them at a 0x1A)
    bool bell;    // it stopped right after a BEL, for the caller to sound
};
// Draws console output on a text screen, moving its cursor, before it
// returns. It stops after each BEL: the caller sounds the bell and writes the
// rest.
ConsoleWrite write_dos_console(DosConsole& console, TextScreen& screen, const char* bytes,
                               size_t n);
// Whether console output holds a colour code of today's terminals (SGR 38 or
// 48 with a whole colour after it, 90-97 or 100-107, or PabloDraw's
// ESC [ 0|1 ; R ; G ; B t): a text of today's, which a console draws with
// its wrap deferred as today's terminals defer it (ConsoleRules).
bool holds_todays_colour_codes(const uint8_t* bytes, size_t n);
// Whether the console's output asked for iCE colours (the blink bit shown as
// a bright background) with ESC [ ? 33 h, and did not take it back with
// ESC [ ? 33 l. The cells keep their bytes either way.
bool console_asks_ice_colours(const DosConsole& console);
