// How a picture's attributes are shown by the encoders of images and pages.
#pragma once

#include "pc/pc_colours.h"
#include "pc/pc_text.h"

#include "pc/screen_view.h"

#include <array>
#include <cstddef>
#include <cstdint>

struct PictureColours {
    bool colour_flag = true;  // false: every cell in attribute 7
    bool ice_colours = false; // the blink bit is a bright background, not blink
    // The foreground's bit 3 chooses a glyph of a 512-glyph font, not a
    // bright colour: eight foreground colours (XBin's 512-character mode).
    bool eight_foregrounds = false;
    // The sixteen colours of images and pages: the PC's, or a picture's own.
    std::array<RgbColour, 16> palette = std::to_array(PC_PALETTE);
    // Coloured text in the palette's own colours as 24-bit SGR, not the
    // terminal's sixteen.
    bool true_colour = false;
    // The colours of 24 bits of the cells, one a cell in the order of the
    // view's cells (null: none), shown in place of the attribute's where a
    // cell has them.
    const CellColours* true_colours = nullptr;
};

// The attribute that a cell of this attribute is shown in: 7 without the
// colour flag; with eight foregrounds, its bit 3 left out.
inline uint8_t choose_shown_attribute(uint8_t attribute, const PictureColours& colours) {
    if (!colours.colour_flag) return NORMAL_ATTRIBUTE;
    return colours.eight_foregrounds ? static_cast<uint8_t>(attribute & ~BRIGHT_BIT) : attribute;
}

// The colours of 24 bits of the cell at an index of the view, where it has
// them and the colour flag is on; else null.
inline const CellColours* find_cell_colours(const PictureColours& colours, size_t cell) {
    if (colours.true_colours == nullptr || !colours.colour_flag) return nullptr;
    return &colours.true_colours[cell];
}

// The colours of 24 bits that a cell is shown in: its own where it has
// them, else those of its shown attribute in the palette (the background of
// bits 4-6, or 4-7 with iCE colours; the foreground of bits 0-3).
inline CellColours choose_shown_colours(uint8_t attribute, const CellColours* own,
                                        const PictureColours& colours) {
    uint8_t shown = choose_shown_attribute(attribute, colours);
    int background = colours.ice_colours ? shown >> 4 : (shown & BACKGROUND_MASK) >> 4;
    CellColours result{colours.palette[shown & FOREGROUND_MASK], colours.palette[background]};
    if (own != nullptr && own->has_foreground) result.foreground = own->foreground;
    if (own != nullptr && own->has_background) result.background = own->background;
    return result;
}

// The pen that a cell is shown with by the text forms (pages, coloured
// text): its shown attribute, and its own colours of 24 bits (null: none).
constexpr int NO_PEN = -1;
struct CellPen {
    int attribute = NO_PEN;
    const CellColours* own = nullptr;
};

// The background colour of an attribute: bits 4-6, and bit 7 too with iCE colours.
int background_index(uint8_t attribute, bool ice_colours);
// Packs a colour's levels into one number, 0xRRGGBB.
uint32_t pack_colour(const RgbColour& colour);
// The pen of the cell at an index of a view.
CellPen find_cell_pen(const ScreenView& view, size_t cell, const PictureColours& colours);
// Whether two pens draw alike (their attribute and their own colours).
bool same_cell_pen(const CellPen& a, const CellPen& b);
// Whether two pens have the same background: the same colour of the palette,
// or the same own colour.
bool same_background(const CellPen& a, const CellPen& b, bool ice_colours);
// Whether a pen's background is black: colour 0, or an own colour of the
// palette's colour 0.
bool shows_black_background(const CellPen& pen, const PictureColours& colours);
// How many cells of a row of a view come before the blanks on black that end
// it (the text forms leave those out).
size_t count_kept_cells(const ScreenView& view, size_t row, const PictureColours& colours);
