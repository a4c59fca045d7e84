// Binary text and XBin as sources: decoded at their own width and height,
// their top-left corner drawn on the screen, and what a form of the screen
// holds of them told on standard error.
#pragma once

#include "driver/sources.h"

#include <cstddef>
#include <string>

// Decodes a binary-text or XBin source read whole (its buffer is released)
// into a drawn source: the picture at its own size, an XBin's palette and
// font, the title of its SAUCE record, and iCE colours when the record or
// XBin's non-blink flag asks for them. Ends the process with its report when
// the file does not hold such a picture or the picture is too large.
DrawnSource decode_binary_source(const char* source, SourceBytes& file, SourceKind kind);
// The same, with no end of the process: false, with the reason, when the file
// holds no such picture or the picture is too large.
bool try_decode_binary_source(SourceBytes& file, SourceKind kind, DrawnSource& drawn,
                              std::string& reason);
// Draws the top-left corner of a decoded picture on the screen, as much as
// the screen holds; every cell in attribute 7 when the colour flag is false.
void draw_art_corner(const DrawnSource& drawn, bool colour_flag);
// Decodes a conversion's binary-text or XBin source and draws its top-left
// corner on the screen.
DrawnSource draw_binary_source(const char* source, SourceBytes& file, SourceKind kind);
// Shows a binary-text or XBin file in show mode: its top-left corner on a
// black screen. `file` holds what show mode read of it, read again whole when
// that was not all of it. Ends the process when it cannot be drawn.
void show_binary_source(const char* name, SourceBytes& file, bool colour_flag);
// Tells on standard error, in one line, what of a binary-text or XBin
// picture a form that holds `rows` rows of the screen takes, when the screen
// does not hold it all: "NAME: the picture is 160 x 59; the display file
// holds its top-left 80 x 25" (`holder` is "the display file holds").
// Nothing for any other source.
void tell_screen_part(const char* source, const DrawnSource& drawn, const char* holder,
                      size_t rows);
