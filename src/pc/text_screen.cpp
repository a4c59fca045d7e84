// A text screen's cells and their 24-bit colours, stored and scrolled
// together; the rows that scroll off its top kept with their colours.
#include "pc/text_screen.h"

#include <algorithm>

namespace {

// Makes room for the colours of every cell of the screen, none given.
void make_colour_room(TrueColourCells& colours, size_t cells) {
    colours.colours.resize(cells, CellColours{});
    colours.given.resize(cells, 0);
}

// Gives the kept rows' colours an entry for each kept cell (none given).
void match_kept_colours(KeptRows& kept) {
    make_colour_room(kept.true_colours, kept.cells.size() / 2);
}

} // namespace

void store_screen_cells(const TextScreen& screen, size_t first_cell, const uint8_t* cells,
                        size_t count, const CellColours& colours, uint8_t given) {
    size_t stored = store_view_cells(screen.view, first_cell, cells, count);
    TrueColourCells* true_colours = screen.true_colours;
    if (stored == 0 || true_colours == nullptr) return;
    if (given == 0 && true_colours->given.empty()) return;
    make_colour_room(*true_colours, view_cells(screen.view));
    std::fill_n(true_colours->colours.begin() + static_cast<ptrdiff_t>(first_cell), stored,
                colours);
    std::fill_n(true_colours->given.begin() + static_cast<ptrdiff_t>(first_cell), stored, given);
}

void scroll_text_screen_up(const TextScreen& screen) {
    const ScreenView& view = screen.view;
    size_t row_bytes = 2 * view.columns;
    TrueColourCells* true_colours = screen.true_colours;
    bool coloured = true_colours != nullptr && !true_colours->given.empty();
    KeptRows* kept = screen.kept_rows;
    if (kept != nullptr && kept->cells.size() / std::max<size_t>(row_bytes, 1) >= kept->most_rows) {
        ++kept->rows_let_go;
        kept = nullptr;
    }
    if (kept != nullptr) {
        kept->cells.insert(kept->cells.end(), view.cells, view.cells + row_bytes);
        if (coloured || !kept->true_colours.given.empty()) {
            size_t kept_before = kept->cells.size() / 2 - view.columns;
            make_colour_room(kept->true_colours, kept_before);
            if (coloured) {
                auto row_end = static_cast<ptrdiff_t>(view.columns);
                kept->true_colours.colours.insert(kept->true_colours.colours.end(),
                                                  true_colours->colours.begin(),
                                                  true_colours->colours.begin() + row_end);
                kept->true_colours.given.insert(kept->true_colours.given.end(),
                                                true_colours->given.begin(),
                                                true_colours->given.begin() + row_end);
            }
            match_kept_colours(*kept);
        }
    }
    if (view.rows < 2) return;
    size_t moved = (view.rows - 1) * row_bytes;
    std::memmove(view.cells, view.cells + row_bytes, moved);
    if (view.stored_count != nullptr) *view.stored_count += moved / 2;
    if (!coloured) return;
    std::move(true_colours->colours.begin() + static_cast<ptrdiff_t>(view.columns),
              true_colours->colours.end(), true_colours->colours.begin());
    std::move(true_colours->given.begin() + static_cast<ptrdiff_t>(view.columns),
              true_colours->given.end(), true_colours->given.begin());
}

void forget_true_colours(const TextScreen& screen) {
    if (screen.true_colours != nullptr) *screen.true_colours = TrueColourCells{};
}
