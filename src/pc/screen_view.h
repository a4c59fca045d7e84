// A picture as plain bytes: rows of cells, two bytes a cell (the character,
// then its attribute), row after row from the top-left corner. The screen
// buffer is one such picture; a drawing taller or wider than the screen is
// another. Every codec reads or fills a view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct ScreenView {
    uint8_t* cells = nullptr;
    size_t rows = 0;
    size_t columns = 0;
    uint64_t* stored_count = nullptr; // when set, counts every cell stored
};

// A cell as a picture holds it: its character byte, then its attribute.
struct Cell {
    uint8_t character;
    uint8_t attribute;
};

// Number of cells of a view: rows x columns.
inline size_t view_cells(const ScreenView& view) {
    return view.rows * view.columns;
}

// Stores a run of `count` cells (two bytes each) of a view from a cell index
// on (row-major); the cells beyond the view are dropped, and the count
// stored is given. With store_view_cell, the one place where cells are stored.
inline size_t store_view_cells(const ScreenView& view, size_t first_cell, const uint8_t* cells,
                               size_t count) {
    size_t total = view_cells(view);
    if (first_cell >= total) return 0;
    size_t stored = count < total - first_cell ? count : total - first_cell;
    std::memmove(view.cells + 2 * first_cell, cells, 2 * stored);
    if (view.stored_count != nullptr) *view.stored_count += stored;
    return stored;
}

// Stores one cell of a view at a cell index (row-major); a cell beyond the
// view is dropped, and false tells so.
inline bool store_view_cell(const ScreenView& view, size_t cell_index, uint8_t character,
                            uint8_t attribute) {
    const uint8_t cell[2] = {character, attribute};
    return store_view_cells(view, cell_index, cell, 1) == 1;
}

// Loads the cell of a view at a cell index; a cell beyond the view reads as
// character 0 in attribute 0.
inline Cell load_view_cell(const ScreenView& view, size_t cell_index) {
    if (cell_index >= view_cells(view)) return Cell{0, 0};
    return Cell{view.cells[2 * cell_index], view.cells[2 * cell_index + 1]};
}
