// A text screen's cells and their 24-bit colours, stored and scrolled
// together; the rows that scroll off its top kept with their colours.
#include "pc/text_screen.h"

#include <algorithm>

namespace {

// Makes room for the colours of `cells` cells, none given.
void make_colour_room(TrueColourCells& colours, size_t cells) {
    // Only entries added at the end get the filler; colours already there stay as they are.
    colours.resize(cells, NO_TRUE_COLOURS);
}

// Whether a screen's cells have colours of 24 bits.
bool has_true_colours(const TextScreen& screen) {
    return screen.true_colours != nullptr && !screen.true_colours->empty();
}

// Keeps the top row of a screen, with its colours where the screen or the
// rows kept have any; counts it let go past the most rows kept.
void keep_top_row(const TextScreen& screen, KeptRows& kept) {
    const ScreenView& view = screen.view;
    size_t row_bytes = 2 * view.columns;
    // The division gives the rows already kept: at 80 columns a row is 160 bytes, so 4000 bytes
    // are 25 rows. The max keeps a screen of no columns from dividing by zero.
    if (kept.cells.size() / std::max<size_t>(row_bytes, 1) >= kept.most_rows) {
        ++kept.rows_let_go;
        return;
    }
    bool coloured = has_true_colours(screen);
    // This must come before the row's cells are added: it gives earlier rows without colours their
    // entries, so that this row's colours land at its own cells.
    if (coloured || !kept.true_colours.empty())
        make_colour_room(kept.true_colours, kept.cells.size() / 2);
    kept.cells.insert(kept.cells.end(), view.cells, view.cells + row_bytes);
    if (coloured) {
        auto row = screen.true_colours->begin();
        kept.true_colours.insert(kept.true_colours.end(), row,
                                 row + static_cast<ptrdiff_t>(view.columns));
    } else if (!kept.true_colours.empty()) {
        // Here the cells are already added, so the filler covers the new row too and the two
        // vectors stay in step.
        make_colour_room(kept.true_colours, kept.cells.size() / 2);
    }
}

} // namespace

void store_screen_cells(const TextScreen& screen, size_t first_cell, const uint8_t* cells,
                        size_t count, const CellColours& colours) {
    size_t stored = store_view_cells(screen.view, first_cell, cells, count);
    TrueColourCells* true_colours = screen.true_colours;
    bool given = colours.has_foreground || colours.has_background;
    // Cells without colours need no entries while the screen has none, but once it has some, they
    // must overwrite the colours of what stood there before.
    if (stored == 0 || true_colours == nullptr || (!given && true_colours->empty())) return;
    make_colour_room(*true_colours, view_cells(screen.view));
    std::fill_n(true_colours->begin() + static_cast<ptrdiff_t>(first_cell), stored, colours);
}

void scroll_text_screen_up(const TextScreen& screen) {
    const ScreenView& view = screen.view;
    // The move below overwrites the top row, so it is kept first, even on a screen of a single
    // row.
    if (screen.kept_rows != nullptr) keep_top_row(screen, *screen.kept_rows);
    if (view.rows < 2) return;
    size_t row_bytes = 2 * view.columns;
    size_t moved = (view.rows - 1) * row_bytes;
    std::memmove(view.cells, view.cells + row_bytes, moved);
    if (view.stored_count != nullptr) *view.stored_count += moved / 2;
    if (!has_true_colours(screen)) return;
    TrueColourCells& colours = *screen.true_colours;
    // The bottom row's colours stay in place, as its cells do.
    std::move(colours.begin() + static_cast<ptrdiff_t>(view.columns), colours.end(),
              colours.begin());
}

void forget_true_colours(const TextScreen& screen) {
    if (screen.true_colours != nullptr) screen.true_colours->clear();
}

void drop_kept_rows_on_clear(const TextScreen& screen) {
    KeptRows* kept = screen.kept_rows;
    if (kept == nullptr) return;
    kept->cells.clear();
    kept->true_colours.clear();
    // A home still waiting for its glyph counted bytes that are now gone.
    kept->home_before_glyph = false;
}

void note_cursor_home(const TextScreen& screen) {
    KeptRows* kept = screen.kept_rows;
    if (kept == nullptr) return;
    kept->home_before_glyph = true;
    // A further home before any glyph moves this mark on to the rows kept by then.
    kept->bytes_at_home = kept->cells.size();
}

void note_glyph_drawn(const TextScreen& screen) {
    KeptRows* kept = screen.kept_rows;
    if (kept == nullptr || !kept->home_before_glyph) return;
    kept->home_before_glyph = false;
    // Rows that scrolled off between the home and this glyph stay: with 4000 bytes at the home and
    // 4160 now, the last 160 remain.
    size_t dropped = std::min(kept->bytes_at_home, kept->cells.size());
    kept->cells.erase(kept->cells.begin(), kept->cells.begin() + static_cast<ptrdiff_t>(dropped));
    if (kept->true_colours.empty()) return;
    // Two bytes of cells answer to one colour entry, so 4000 bytes dropped take 2000 entries with
    // them.
    size_t dropped_cells = std::min(dropped / 2, kept->true_colours.size());
    kept->true_colours.erase(kept->true_colours.begin(),
                             kept->true_colours.begin() + static_cast<ptrdiff_t>(dropped_cells));
}
