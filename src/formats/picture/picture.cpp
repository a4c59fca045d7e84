// The picture value: its cells as a view, and room for a picture of its own
// size.
#include "formats/picture/picture.h"

#include <algorithm>
#include <utility>

namespace {

// Whether a cell is given a colour of 24 bits.
bool is_given(const CellColours& colours) {
    return colours.has_foreground || colours.has_background;
}

// Whether a row of a drawing is blank on black: every cell a character 00,
// 20 or FF whose attribute has no background bits (black, and not the
// bright background that the blink bit gives with iCE colours) and that is
// given no background of 24 bits other than black.
bool row_is_blank_on_black(const ScreenView& drawing, const TrueColourCells& colours, size_t row) {
    for (size_t column = 0; column < drawing.columns; ++column) {
        size_t cell = row * drawing.columns + column;
        Cell at = load_view_cell(drawing, cell);
        bool blank = at.character == 0x00 || at.character == BLANK || at.character == 0xFF;
        if (!blank || (at.attribute & (BACKGROUND_MASK | BLINK_BIT)) != 0) return false;
        if (cell < colours.size() && colours[cell].has_background &&
            measure_colour_distance(colours[cell].background, PC_PALETTE[0]) != 0)
            return false;
    }
    return true;
}

// The 24-bit colours of a drawing's cells: those of the rows kept, then
// those of the screen (either may be empty: none given); empty where no cell
// has one.
TrueColourCells join_true_colours(TrueColourCells kept, size_t kept_cells,
                                  const TrueColourCells& screen, size_t screen_cells) {
    bool given = std::any_of(kept.begin(), kept.end(), is_given) ||
                 std::any_of(screen.begin(), screen.end(), is_given);
    if (!given) return {};
    kept.resize(kept_cells, NO_TRUE_COLOURS);
    if (screen.empty())
        kept.resize(kept_cells + screen_cells, NO_TRUE_COLOURS);
    else
        kept.insert(kept.end(), screen.begin(),
                    screen.begin() + static_cast<ptrdiff_t>(screen_cells));
    return kept;
}

} // namespace

void take_drawing(Picture& picture, const ScreenView& screen, KeptRows kept,
                  const TrueColourCells& screen_colours) {
    size_t kept_cells = kept.cells.size() / 2;
    picture.columns = screen.columns;
    picture.cells = std::move(kept.cells);
    picture.cells.insert(picture.cells.end(), screen.cells, screen.cells + 2 * view_cells(screen));
    picture.true_colours = join_true_colours(std::move(kept.true_colours), kept_cells,
                                             screen_colours, view_cells(screen));
    picture.rows_let_go = kept.rows_let_go;
    size_t rows = screen.columns == 0 ? 0 : picture.cells.size() / (2 * screen.columns);
    ScreenView drawing{picture.cells.data(), rows, screen.columns, nullptr};
    while (drawing.rows > 1 &&
           row_is_blank_on_black(drawing, picture.true_colours, drawing.rows - 1))
        --drawing.rows;
    picture.rows = drawing.rows;
    picture.cells.resize(2 * picture.rows * picture.columns);
    if (!picture.true_colours.empty()) picture.true_colours.resize(picture.rows * picture.columns);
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

const CellColours* find_true_colours(const Picture& picture, const ScreenView& part) {
    bool whole = part.cells == picture.cells.data() && part.rows <= picture.rows &&
                 part.columns == picture.columns;
    if (!whole || picture.true_colours.size() < picture.rows * picture.columns) return nullptr;
    return picture.true_colours.data();
}
