// How the text forms of a picture tell the pens of its cells apart.
#include "formats/picture/picture_colours.h"

#include "text/cp437.h"

namespace {

// What a pen's background is: a colour of the palette (0-15), or one of its
// own (OWN_COLOUR_KEY and its levels).
constexpr uint32_t OWN_COLOUR_KEY = 0x1000000;
// The key bit lies above the 24 bits of a packed colour, so an own colour 0x000005 gives 0x1000005
// and can't be taken for palette index 5.
uint32_t background_key(const CellPen& pen, bool ice_colours) {
    if (pen.own != nullptr && pen.own->has_background)
        return OWN_COLOUR_KEY | pack_colour(pen.own->background);
    return static_cast<uint32_t>(
        background_index(static_cast<uint8_t>(pen.attribute), ice_colours));
}

} // namespace

int background_index(uint8_t attribute, bool ice_colours) {
    // Attribute 0x9F gives 9 with iCE colours, 1 without.
    return ice_colours ? attribute >> 4 : (attribute & BACKGROUND_MASK) >> 4;
}

uint32_t pack_colour(const RgbColour& colour) {
    return static_cast<uint32_t>(colour.red) << 16 | static_cast<uint32_t>(colour.green) << 8 |
           colour.blue;
}

CellPen find_cell_pen(const ScreenView& view, size_t cell, const PictureColours& colours) {
    // One index serves both the view and the 24-bit colours; the pen points into the latter, which
    // must outlive it.
    return CellPen{choose_shown_attribute(load_view_cell(view, cell).attribute, colours),
                   find_cell_colours(colours, cell)};
}

bool same_cell_pen(const CellPen& a, const CellPen& b) {
    // NO_PEN is -1, so a pen not yet set differs from each cell's.
    if (a.attribute != b.attribute) return false;
    // A null `own` equals one with neither colour set.
    const CellColours none{.has_foreground = false, .has_background = false};
    const CellColours& x = a.own != nullptr ? *a.own : none;
    const CellColours& y = b.own != nullptr ? *b.own : none;
    return x.has_foreground == y.has_foreground && x.has_background == y.has_background &&
           (!x.has_foreground || pack_colour(x.foreground) == pack_colour(y.foreground)) &&
           (!x.has_background || pack_colour(x.background) == pack_colour(y.background));
}

// Callers rule out NO_PEN first: cast to a byte it becomes 255, a background of 7 or 15.
bool same_background(const CellPen& a, const CellPen& b, bool ice_colours) {
    return background_key(a, ice_colours) == background_key(b, ice_colours);
}

bool shows_black_background(const CellPen& pen, const PictureColours& colours) {
    uint32_t key = background_key(pen, colours.ice_colours);
    // Index 0 counts whatever its palette colour; another index of the same colour doesn't.
    return key == 0 || key == (OWN_COLOUR_KEY | pack_colour(colours.palette[0]));
}

size_t count_kept_cells(const ScreenView& view, size_t row, const PictureColours& colours) {
    size_t kept = view.columns;
    // Scans from the right, so blanks between drawn cells stay; a row wholly blank on black gives
    // 0.
    while (kept > 0) {
        size_t cell = row * view.columns + kept - 1;
        if (!cp437_is_blank(load_view_cell(view, cell).character) ||
            !shows_black_background(find_cell_pen(view, cell, colours), colours))
            break;
        --kept;
    }
    return kept;
}
