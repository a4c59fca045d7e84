// Sources: the one reader (every source read into memory once, its SAUCE
// record with it, its kind told by the source table and its length held
// against the kind's limits), and a source taken, drawn and handed over as a
// picture by its kind's decoder.
#pragma once

#include "driver/failure.h"
#include "driver/source_formats.h"
#include "formats/picture/picture.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
// Gives up to `most` bytes of a source that is no file of its own (a member
// of a pack) into `bytes`: the count, and whether it holds more; -1 with the
// reason when they cannot be read.
using ReadSourceBytes =
    std::function<int64_t(uint8_t* bytes, size_t most, bool& longer, std::string& reason)>;
// Reads a source that is no file of its own (a member of a pack) as a
// regular file under a name of its own is read: of `length` bytes (-1 when
// nothing tells), as far as its kind takes it, its SAUCE record, its kind and
// its length against the kind's limits. The failure names it.
Failure read_source_from(const char* name, int64_t length, const ReadSourceBytes& read_bytes,
                         const SourceRules& rules, SourceRead& read);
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
void draw_source(SourceRead& read, size_t drawn_before, size_t bytes, const SourceRules& rules,
                 Picture& picture);
// A drawing as it stands while it is drawn: the rows kept so far (two bytes
// a cell) and the screen that it is drawn on, with its cursor: ANSI art's
// own screen, where it has one, else the machine's.
struct DrawingSoFar {
    const std::vector<uint8_t>* kept = nullptr;
    ScreenView screen;
    int cursor_column = 1;
    int cursor_row = 1;
};
DrawingSoFar look_at_drawing(const SourceRead& read);
// The refusal of a source whose whole drawing passes the most cells that a
// drawing of it keeps (choose_drawing_cells).
Failure fail_drawing_too_large(const SourceRead& read);
// Finishes the picture of a source drawn on the screen: the screen that shows
// it, and the whole drawing (art decoded or drawn at its own size keeps its
// cells; a text the rows kept as they scrolled off the top, then the screen
// as it ends, as take_drawing hands them over; a display file and the live
// screen the screen).
void finish_picture(Picture& picture);
// Hands the room of a picture's cells, which it no longer needs, to the
// drawing of the next source (the PC keeps it for the rows that scroll off),
// so that a batch's worker makes that room once, not once a file.
void give_back_drawing_room(Picture& picture);
