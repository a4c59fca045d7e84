// The PC's colours as a terminal's graphic rendition (SGR): the one pen
// change that the terminal painter and the coloured text of --print share.
#pragma once

#include "pc/pc_colours.h"
#include "pc/pc_text.h"

#include <cstdint>
#include <string>

// The ANSI colour number (0-7) of a PC colour (0-7): PC 1 is blue, ANSI 4.
int ansi_colour(int pc_colour);
// Appends the SGR sequence that turns pen `from` (-1: unknown) into attribute
// `to`: from an unknown pen the whole pen (reset, foreground as 30-37 or
// 90-97 when bright, background, blink), else only what changes; appends
// nothing when nothing changes. With iCE colours the blink bit is a bright
// background (100-107) and nothing blinks. With a palette, the colours are
// its own as 24-bit SGR (38;2;R;G;B and 48;2;R;G;B), whatever the
// terminal's theme makes of its sixteen; without one, the terminal's.
void append_pen_change(std::string& out, int from, uint8_t to, bool ice_colours = false,
                       const RgbColour* palette = nullptr);
// Appends the whole pen of attribute `to`, as from an unknown pen, with a
// cell's own colours of 24 bits (38;2;R;G;B and 48;2;R;G;B) in place of the
// attribute's where it has them.
void append_whole_pen(std::string& out, uint8_t to, bool ice_colours, const RgbColour* palette,
                      const CellColours& own);
