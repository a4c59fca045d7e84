// Sources: the one reader (every source read into memory once, its SAUCE
// record with it, its kind told by the source table and its length held
// against the kind's limits), the reading of a text (CP437, or UTF-8 turned
// into CP437), and the decoders of the table's rows: the PC's kinds drawn on
// the screen, art decoded at its own size.
#pragma once

#include "driver/failure.h"
#include "driver/source_formats.h"
#include "picture/picture.h"

#include <cstddef>
#include <cstdint>

// Opens a source for reading: "-" is standard input; -1 on failure.
int open_source(const char* name);
// Reads the source open on handle (-1: its open failed, and the file layer's
// last error number tells why) into memory once, under its name, as the
// rules say: a regular file as far as its kind takes it (the longest any
// kind takes while its bytes have still to tell the kind), a pipe, a FIFO or
// a device to its end (as far, and a byte more); its SAUCE record; its kind
// (choose_source_format); its length against the kind's limits, a file image
// cut to its length modulo 65,536. The handle is closed. The failure (not
// opened, no buffer, too large) names the source and, where known, its kind.
Failure read_source(int handle, const char* name, const SourceRules& rules, SourceRead& read);
// Opens a source by its name ("-" standard input) and reads it as above.
Failure open_and_read_source(const char* name, const SourceRules& rules, SourceRead& read);
// Takes a source read to be drawn, as its kind takes it: the facts it
// brings go into the picture, art is decoded into it at its own size; the
// failure when the bytes hold no picture of the kind.
Failure take_source(SourceRead& read, const SourceRules& rules, Picture& picture);
// Draws the first `bytes` of a taken source on the screen as its kind draws
// it (all of them, read.length: the whole source), the rows that scroll off
// the top kept where the rules keep the drawing; of an ANSI text drawn up to
// `drawn_before` already, only the rest, through the console as it stands.
void draw_source(const SourceRead& read, size_t drawn_before, size_t bytes,
                 const SourceRules& rules, Picture& picture);
// Finishes the picture of a source drawn on the screen: the screen that shows
// it, and the whole drawing (art decoded at its own size keeps its cells;
// else the rows that scrolled off the top, then the screen as it ends, a last
// row that only a line end brought in left out; the screen when nothing
// scrolled).
void finish_picture(Picture& picture);

// Whether the n bytes of a text hold ESC followed by [, anywhere or (with
// up_to_zero) before the first zero byte.
bool holds_escape_sequence(const uint8_t* text, size_t n, bool up_to_zero);
// Whether a text of n bytes is colour-code text: its first byte is @, and it
// holds no ESC [ before its first zero byte. Any other text is ANSI text.
bool is_color_code_text(const uint8_t* text, size_t n);
// Whether a text source is colour-code text as the rules take it: its text
// without its SAUCE record, a byte order mark and its last character (or, in
// show mode, its file image whole).
bool holds_colour_code_text(const SourceRead& read, const SourceRules& rules);
// Whether a text source holds ESC [ anywhere in its text as the rules take it.
bool holds_ansi_sequences(const SourceRead& read, const SourceRules& rules);
// The bytes of a source that its content rules look at: all that were read,
// or in show mode the file image (its length modulo 65,536).
size_t count_image_bytes(const SourceRead& read, const SourceRules& rules);

// The decoders of the table's rows. A display file: checked as the loader
// checks one (not in show mode), drawn record by record.
Failure take_display_file(SourceRead& read, const SourceRules& rules, Picture& picture);
void draw_display_file(const SourceRead& read, size_t drawn_before, size_t bytes,
                       const SourceRules& rules, Picture& picture);
// A text: its SAUCE record and comments left out, a byte order mark and
// UTF-8 turned into CP437, its last character left out (unless it ends in a
// SAUCE record; colour-code text one more unless the file ends in a lone
// LF); in show mode taken whole. Colour-code text is drawn by its renderer,
// ANSI text by the console.
Failure take_text(SourceRead& read, const SourceRules& rules, Picture& picture);
void draw_colour_code_text(const SourceRead& read, size_t drawn_before, size_t bytes,
                           const SourceRules& rules, Picture& picture);
void draw_ansi_text(const SourceRead& read, size_t drawn_before, size_t bytes,
                    const SourceRules& rules, Picture& picture);
// Art decoded at its own size by its row's codec (measure, then decode),
// refused when it holds no such picture or more than the row's cells; its
// top-left corner drawn on the screen.
Failure take_art(SourceRead& read, const SourceRules& rules, Picture& picture);
void draw_art_corner(const SourceRead& read, size_t drawn_before, size_t bytes,
                     const SourceRules& rules, Picture& picture);
