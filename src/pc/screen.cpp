// The emulated screen: text mode geometry, cursor, text attribute and the
// cells of video memory.
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/pc_text.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

ScreenGeometry get_screen_geometry() {
    return ScreenGeometry{machine.rows, machine.columns, machine.cursor_column, machine.cursor_row};
}

void set_cursor_position(int column, int row) {
    if (column < 1 || row < 1 || column > machine.columns || row > machine.rows) return;
    machine.cursor_column = column;
    machine.cursor_row = row;
}

void set_cursor_shape(int shape) {
    machine.cursor_shape = shape;
}

void set_text_attribute(uint8_t attribute) {
    machine.text_attribute = attribute;
}

void clear_screen() {
    uint8_t* screen = screen_buffer();
    const uint8_t attribute = machine.text_attribute;
    for (size_t cell = 0, cells = screen_cells(); cell < cells; ++cell) {
        screen[2 * cell] = BLANK;
        screen[2 * cell + 1] = attribute;
    }
    machine.cells_stored += screen_cells();
    machine.true_colours = TrueColourCells{};
    machine.cursor_column = 1;
    machine.cursor_row = 1;
}

void set_screen_geometry(uint8_t rows, uint8_t columns) {
    machine.rows = rows;
    machine.columns = columns;
    size_t bytes = static_cast<size_t>(rows) * columns * 2;
    if (machine.video.size() < bytes) machine.video.resize(bytes, 0);
}

void select_screen_segment(uint16_t segment) {
    machine.screen_segment = segment;
}

uint8_t* video_memory(uint16_t /*segment*/) {
    // The emulated machine has one adapter; both segments reach its memory.
    return machine.video.data();
}

size_t video_memory_bytes() {
    return machine.video.size();
}

uint8_t* screen_buffer() {
    return video_memory(machine.screen_segment);
}

size_t screen_cells() {
    return static_cast<size_t>(machine.rows) * machine.columns;
}

ScreenView screen_view() {
    return ScreenView{screen_buffer(), machine.rows, machine.columns, &machine.cells_stored};
}

bool store_cell(size_t cell_index, uint8_t character, uint8_t attribute) {
    return store_view_cell(screen_view(), cell_index, character, attribute);
}

TextScreen get_text_screen() {
    return TextScreen{screen_view(), machine.cursor_column, machine.cursor_row,
                      &machine.true_colours,
                      machine.keeping_scrolled_rows ? &machine.scrolled_rows : nullptr};
}

void scroll_screen_up_one_row() {
    scroll_text_screen_up(get_text_screen());
}

void start_keeping_scrolled_rows(size_t room_rows, size_t most_rows) {
    machine.keeping_scrolled_rows = true;
    // The room of rows kept before serves again; their bytes start afresh.
    std::vector<uint8_t> room = std::move(machine.scrolled_rows.cells);
    room.clear();
    machine.scrolled_rows = KeptRows{};
    machine.scrolled_rows.cells = std::move(room);
    machine.scrolled_rows.most_rows = most_rows;
    // Untouched room costs no memory until rows are kept in it.
    machine.scrolled_rows.cells.reserve((room_rows + machine.rows) * machine.columns * 2);
}

KeptRows take_scrolled_rows() {
    machine.keeping_scrolled_rows = false;
    KeptRows rows;
    std::swap(rows, machine.scrolled_rows);
    return rows;
}

void keep_scrolled_rows_room(std::vector<uint8_t> room) {
    std::vector<uint8_t>& kept = machine.scrolled_rows.cells;
    if (machine.keeping_scrolled_rows || room.capacity() <= kept.capacity()) return;
    room.clear();
    kept.swap(room);
}

const KeptRows& kept_scrolled_rows() {
    return machine.scrolled_rows;
}

uint64_t cells_stored() {
    return machine.cells_stored;
}

Cell load_cell(size_t cell_index) {
    if (cell_index >= video_memory_bytes() / 2) return Cell{0, 0};
    const uint8_t* screen = screen_buffer();
    return Cell{screen[2 * cell_index], screen[2 * cell_index + 1]};
}

namespace {

// Counts the cells that a block write puts into video memory.
void count_video_write(const uint8_t* destination, size_t n) {
    const uint8_t* video = machine.video.data();
    if (destination >= video && destination < video + machine.video.size())
        machine.cells_stored += n / 2;
}

} // namespace

void copy_bytes(uint8_t* destination, const uint8_t* source, size_t n) {
    count_video_write(destination, n);
    if (destination <= source || destination >= source + n) {
        // Nothing copied is read again: a copy from the lowest address up
        // gives what a block move gives.
        std::memmove(destination, source, n);
        return;
    }
    for (size_t i = 0; i < n; ++i) // the bytes already copied are carried on
        destination[i] = source[i];
}

void fill_bytes(uint8_t* destination, uint8_t value, size_t n) {
    count_video_write(destination, n);
    std::memset(destination, value, n);
}
