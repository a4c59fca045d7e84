// Colour-code text writer: the top rows of the screen as lines of characters,
// with a colour code wherever the attribute of the written cells changes.
#include "colortext/color_text_writer.h"

#include "driver/file_guards.h"
#include "pc/pc_text.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t SPACE = BLANK;
constexpr size_t CELLS_PER_ROW = 80; // the writer's rows, whatever the screen's width
constexpr int NO_ATTRIBUTE = -1;     // no colour code written yet

// Tells whether a cell shows nothing: 0x00, space or 0xFF.
bool is_blank(uint8_t character) {
    return character == 0x00 || character == SPACE || character == 0xFF;
}

// Tells whether two attributes have the same background (blink not compared).
bool same_background(int a, int b) {
    return (a & BACKGROUND_MASK) == (b & BACKGROUND_MASK);
}

// Turns the trailing spaces on black of one writer row into 0x00 characters;
// gives the number of cells before them.
size_t trim_row(size_t first_cell) {
    size_t kept = CELLS_PER_ROW;
    while (kept > 0) {
        size_t cell = first_cell + kept - 1;
        Cell at = load_cell(cell);
        if (at.character != SPACE || !same_background(at.attribute, 0)) break;
        store_cell(cell, 0x00, at.attribute);
        --kept;
    }
    return kept;
}

// Appends the colour code of an attribute: @, two upper-case hex digits, @.
char* put_colour_code(char* out, uint8_t attribute) {
    static constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
    out[0] = '@';
    out[1] = HEX_DIGITS[attribute >> 4];
    out[2] = HEX_DIGITS[attribute & 0x0F];
    out[3] = '@';
    return out + 4;
}

// Writes one writer row: its cells up to the first 0x00, colour codes where
// the attribute changes, then the line end; the row is made in a buffer and
// written at once.
void write_row(Stream* stream, size_t first_cell, int& attribute_in_force) {
    constexpr size_t MOST_BYTES_PER_CELL = 5; // a colour code and the character
    char row[CELLS_PER_ROW * MOST_BYTES_PER_CELL + 1];
    char* out = row;
    size_t kept = trim_row(first_cell);
    for (size_t column = 0; column < CELLS_PER_ROW; ++column) {
        Cell at = load_cell(first_cell + column);
        uint8_t character = column < kept ? at.character : 0x00;
        uint8_t attribute = at.attribute;
        if (character == SPACE && attribute_in_force != NO_ATTRIBUTE &&
            same_background(attribute, attribute_in_force)) {
            *out++ = static_cast<char>(character);
            continue;
        }
        if (attribute != attribute_in_force) {
            out = put_colour_code(out, attribute);
            attribute_in_force = attribute;
        }
        if (character == 0x00) break;
        *out++ = static_cast<char>(character);
    }
    *out++ = '\n';
    write_stream(stream, row, static_cast<size_t>(out - row));
}

} // namespace

// Gives blank cells the attribute of the cell after them where the
// backgrounds agree, over the first rows x columns cells.
void blend_blank_attributes(uint16_t rows) {
    size_t cells = static_cast<size_t>(rows) * get_screen_geometry().columns;
    if (cells > screen_cells()) cells = screen_cells();
    if (cells == 0) return;
    uint8_t following = load_cell(cells - 1).attribute;
    for (size_t cell = cells; cell-- > 0;) {
        Cell at = load_cell(cell);
        if (is_blank(at.character) && same_background(at.attribute, following))
            store_cell(cell, at.character, following);
        else
            following = at.attribute;
    }
}

// Captures the top line_count rows of the screen as colour-code text.
void write_color_text(const char* name, uint8_t line_count) {
    Stream* stream = create_stream(name, true);
    if (stream == nullptr) {
        set_cursor_shape(CURSOR_NORMAL);
        print_format("\n\nERROR opening outputfile %s...\n", name);
        print_line("\nVORTANEX terminated.\n");
        report_failure(name, last_failure_reason());
        exit_process(1);
    }
    int attribute_in_force = NO_ATTRIBUTE;
    blend_blank_attributes(line_count);
    for (size_t row = 0; row < line_count; ++row)
        write_row(stream, row * CELLS_PER_ROW, attribute_in_force);
    if (!close_stream(stream)) fail_output_write(name);
}
