// The picture value: its cells as a view, and room for a picture of its own
// size.
#include "picture/picture.h"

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
