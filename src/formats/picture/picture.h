// A picture as every source gives it and every target reads it: its cells at
// its own size, the screen that shows it, and the facts that the targets
// need, each read once (SAUCE, iCE colours, a palette and a font of its own).
#pragma once

#include "formats/art/sauce.h"
#include "formats/picture/glyph_font.h"
#include "pc/pc_colours.h"
#include "pc/pc_text.h"
#include "pc/screen_view.h"
#include "pc/text_screen.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Picture {
    // The whole drawing, two bytes a cell (the character, then its attribute),
    // row after row from the top-left corner: a picture decoded at its own
    // size; a text the rows that scrolled off the top of the screen while it
    // was drawn, then the screen as it ended, down to its last row that is
    // not blank on black; else the screen.
    std::vector<uint8_t> cells;
    size_t columns = 0;
    size_t rows = 0;
    // True when the source was decoded at its own size (binary text, XBin)
    // rather than drawn on the screen, which then shows its top-left corner.
    bool own_size = false;
    // True when the source is a text, drawn on the screen by the console or
    // the colour-code renderer: its whole drawing ends with its last row that
    // is not blank on black.
    bool text_drawing = false;
    // The screen it was drawn on, as the PC shows it: what display files and
    // colour-code text hold (the colour-code writer prepares it in place).
    ScreenView screen;
    // The colours of 24 bits of each cell, row after row as `cells`, for a
    // source that gives them (a cell's attribute then holds the nearest PC
    // colours, which the screen shows); empty, and costing nothing, for any
    // other. Only the whole drawing is shown in them.
    std::vector<CellColours> true_colours;
    // Rows of a drawing too large to be kept whole (more than the most cells
    // a drawing keeps) that were let go: such a picture is refused.
    size_t rows_let_go = 0;
    // The SAUCE record of the file, read once where it was read (title,
    // author, group, date, width, font name, flags); not present when it has
    // none or its kind takes none.
    SauceRecord sauce;
    // Its title, as UTF-8: the SAUCE title, or else the source's name as typed.
    std::string title;
    // The blink bit stands for a bright background: the SAUCE record, the
    // art's own header or ESC [ ? 33 h asked for it.
    bool ice_colours = false;
    // Colours and glyphs of its own: a palette, a font (height 0: none), and
    // the eight foreground colours of a 512-glyph font.
    std::array<RgbColour, 16> palette = std::to_array(PC_PALETTE);
    bool eight_foregrounds = false;
    GlyphFont font;
};

// The whole drawing of a picture as a view (its cells).
ScreenView view_whole_picture(Picture& picture);
// Hands the drawing of a text over as the picture's whole drawing: the rows
// kept as they scrolled off the top, then the screen it ended on, less the
// rows at the bottom that are blank on black (however they came there); at
// least one row. The 24-bit colours of its cells (of the rows kept and of
// the screen) go with them, where any cell has one.
void take_drawing(Picture& picture, const ScreenView& screen, KeptRows kept,
                  const TrueColourCells& screen_colours);
// Makes room for a picture of its own size: columns x rows cells, all zero;
// gives their view.
ScreenView make_picture_cells(Picture& picture, size_t columns, size_t rows);
// The colours of 24 bits of a part of a picture, one a cell in the order of
// its cells: the picture's own when the part is its whole drawing and it has
// them; else null (the screen shows the PC's colours of its attributes).
const CellColours* find_true_colours(const Picture& picture, const ScreenView& part);
