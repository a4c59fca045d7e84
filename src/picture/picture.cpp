// The picture value: its cells as a view, and room for a picture of its own
// size.
#include "picture/picture.h"

#include <utility>

namespace {

// Whether a row of a picture shows nothing but one background: blanks, all
// of one background colour, as a scroll leaves the row it brings in.
bool row_shows_nothing(const ScreenView& picture, size_t row) {
    uint8_t background = load_view_cell(picture, row * picture.columns).attribute & BACKGROUND_MASK;
    for (size_t column = 0; column < picture.columns; ++column) {
        Cell at = load_view_cell(picture, row * picture.columns + column);
        bool blank = at.character == 0x00 || at.character == BLANK || at.character == 0xFF;
        if (!blank || (at.attribute & BACKGROUND_MASK) != background) return false;
    }
    return true;
}

// Whether any cell of a run was given a colour of 24 bits.
bool any_given(const TrueColourCells& colours) {
    for (uint8_t given : colours.given)
        if (given != 0) return true;
    return false;
}

// The colours that a cell shows: those given in 24 bits, the others its
// attribute's in the picture's palette.
CellColours settle_cell_colours(const Picture& picture, uint8_t attribute,
                                const CellColours& given_colours, uint8_t given) {
    uint8_t foreground = attribute & (picture.eight_foregrounds ? 0x07 : FOREGROUND_MASK);
    uint8_t background = (attribute & BACKGROUND_MASK) >> 4;
    if (picture.ice_colours && (attribute & BLINK_BIT) != 0) background |= BRIGHT_BIT;
    CellColours colours{picture.palette[foreground], picture.palette[background]};
    if ((given & GIVEN_FOREGROUND) != 0) colours.foreground = given_colours.foreground;
    if ((given & GIVEN_BACKGROUND) != 0) colours.background = given_colours.background;
    return colours;
}

// The 24-bit colours of a picture's cells, from the colours of the rows kept
// and of the screen (either may be empty: none given).
void settle_true_colours(Picture& picture, const TrueColourCells& kept, size_t kept_cells,
                         const TrueColourCells& screen) {
    picture.true_colours.clear();
    if (!any_given(kept) && !any_given(screen)) return;
    size_t cells = picture.cells.size() / 2;
    picture.true_colours.resize(cells);
    for (size_t cell = 0; cell < cells; ++cell) {
        const TrueColourCells& from = cell < kept_cells ? kept : screen;
        size_t at = cell < kept_cells ? cell : cell - kept_cells;
        bool known = at < from.given.size();
        picture.true_colours[cell] = settle_cell_colours(picture, picture.cells[2 * cell + 1],
                                                         known ? from.colours[at] : CellColours{},
                                                         known ? from.given[at] : 0);
    }
}

} // namespace

void take_drawing(Picture& picture, const ScreenView& screen, KeptRows kept,
                  const TrueColourCells& screen_colours) {
    size_t kept_rows = screen.columns == 0 ? 0 : kept.cells.size() / (2 * screen.columns);
    size_t kept_cells = kept.cells.size() / 2;
    picture.cells = std::move(kept.cells);
    picture.cells.insert(picture.cells.end(), screen.cells, screen.cells + 2 * view_cells(screen));
    picture.columns = screen.columns;
    picture.rows = kept_rows + screen.rows;
    picture.rows_let_go = kept.rows_let_go;
    // The drawing ends with the last row it drew on: a row that a last line
    // end (or a wrap at the last cell) scrolled in below it shows nothing.
    if (kept_rows > 0) {
        ScreenView drawing = view_whole_picture(picture);
        while (drawing.rows > kept_rows + 1 && row_shows_nothing(drawing, drawing.rows - 1))
            --drawing.rows;
        picture.rows = drawing.rows;
        picture.cells.resize(2 * picture.rows * picture.columns);
    }
    settle_true_colours(picture, kept.true_colours, kept_cells, screen_colours);
}

ScreenView view_whole_picture(Picture& picture) {
    return ScreenView{picture.cells.data(), picture.rows, picture.columns, nullptr};
}

ScreenView make_picture_cells(Picture& picture, size_t columns, size_t rows) {
    picture.columns = columns;
    picture.rows = rows;
    picture.own_size = true;
    picture.cells.assign(2 * columns * rows, 0);
    return view_whole_picture(picture);
}
