// The emulated screen: text mode geometry, cursor, text attribute and the
// cells of video memory.
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/pc_text.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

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

void scroll_screen_up_one_row() {
    size_t row_bytes = static_cast<size_t>(machine.columns) * 2;
    uint8_t* screen = screen_buffer();
    if (machine.keeping_scrolled_rows)
        machine.scrolled_rows.insert(machine.scrolled_rows.end(), screen, screen + row_bytes);
    if (machine.rows > 1) copy_bytes(screen, screen + row_bytes, (machine.rows - 1U) * row_bytes);
}

void start_keeping_scrolled_rows(size_t most_rows) {
    machine.keeping_scrolled_rows = true;
    machine.home_before_glyph = false;
    machine.scrolled_rows.clear();
    // Untouched room costs no memory until rows are kept in it.
    machine.scrolled_rows.reserve((most_rows + machine.rows) * machine.columns * 2);
}

std::vector<uint8_t> take_scrolled_rows() {
    machine.keeping_scrolled_rows = false;
    machine.home_before_glyph = false;
    std::vector<uint8_t> rows;
    rows.swap(machine.scrolled_rows);
    return rows;
}

void keep_scrolled_rows_room(std::vector<uint8_t> room) {
    if (machine.keeping_scrolled_rows || room.capacity() <= machine.scrolled_rows.capacity())
        return;
    room.clear();
    machine.scrolled_rows.swap(room);
}

const std::vector<uint8_t>& kept_scrolled_rows() {
    return machine.scrolled_rows;
}

void drop_scrolled_rows_on_clear() {
    machine.scrolled_rows.clear();
    machine.home_before_glyph = false;
}

void note_cursor_home() {
    machine.home_before_glyph = machine.keeping_scrolled_rows;
    machine.scrolled_bytes_at_home = machine.scrolled_rows.size();
}

void note_glyph_drawn() {
    if (!machine.home_before_glyph) return;
    machine.home_before_glyph = false;
    std::vector<uint8_t>& rows = machine.scrolled_rows;
    size_t dropped = std::min(machine.scrolled_bytes_at_home, rows.size());
    rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(dropped));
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
