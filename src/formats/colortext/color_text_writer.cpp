// Colour-code text writer: the top rows of the screen as lines of characters,
// with a colour code wherever the attribute of the written cells changes.
#include "formats/colortext/color_text_writer.h"

#include "pc/pc_text.h"
#include "text/cp437.h"

#include <cctype>

namespace {

constexpr uint8_t SPACE = BLANK;
constexpr int NO_ATTRIBUTE = -1; // no colour code written yet
// How the glyphs of 0x00 and 0xFF, blanks both, are written in UTF-8.
constexpr char32_t NULL_SYMBOL = 0x2400;
constexpr char32_t NO_BREAK_SPACE = 0xA0;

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
size_t trim_row(const ScreenView& screen, size_t first_cell) {
    size_t kept = COLOR_TEXT_ROW_CELLS;
    while (kept > 0) {
        size_t cell = first_cell + kept - 1;
        Cell at = load_view_cell(screen, cell);
        if (at.character != SPACE || !same_background(at.attribute, 0)) break;
        store_view_cell(screen, cell, 0x00, at.attribute);
        --kept;
    }
    return kept;
}

// Puts the colour code of an attribute: @, two upper-case hex digits, @.
char* put_colour_code(char* out, uint8_t attribute) {
    static constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
    out[0] = '@';
    out[1] = HEX_DIGITS[attribute >> 4];
    out[2] = HEX_DIGITS[attribute & 0x0F];
    out[3] = '@';
    return out + 4;
}

// The most bytes of one writer row: a colour code and a character of three
// UTF-8 bytes (or CR LF) a cell, and the line end.
constexpr size_t MOST_ROW_BYTES = COLOR_TEXT_ROW_CELLS * 7 + 2;

// Puts one writer row, from `out` on (room for MOST_ROW_BYTES): its cells up
// to the first 0x00, colour codes where the attribute changes, then the line
// end (CR LF; a cell holding LF is written as CR LF too, as a text-mode
// stream writes it). In UTF-8, each cell's glyph as its character, 0x00
// before the row's trimmed blanks as ␀ (U+2400) and 0xFF as the no-break
// space, and the line end LF. Gives the end of what it put.
char* put_row(char* out, const ScreenView& screen, size_t first_cell, int& attribute_in_force,
              ColorTextEncoding encoding) {
    bool utf8 = encoding == ColorTextEncoding::UTF8;
    size_t kept = trim_row(screen, first_cell);
    for (size_t column = 0; column < COLOR_TEXT_ROW_CELLS; ++column) {
        Cell at = load_view_cell(screen, first_cell + column);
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
        if (character == 0x00 && (!utf8 || column >= kept)) break;
        if (!utf8) {
            if (character == LINE_FEED) *out++ = '\r';
            *out++ = static_cast<char>(character);
        } else if (character == 0x00) {
            out = put_utf8(out, NULL_SYMBOL);
        } else if (character == 0xFF) {
            out = put_utf8(out, NO_BREAK_SPACE);
        } else {
            out = put_utf8(out, cp437_code_point(character));
        }
    }
    if (!utf8) *out++ = '\r';
    *out++ = '\n';
    return out;
}

} // namespace

// Gives blank cells the attribute of the cell after them where the
// backgrounds agree, over the first rows x columns cells.
void blend_blank_attributes(const ScreenView& screen, uint16_t rows) {
    size_t cells = static_cast<size_t>(rows) * screen.columns;
    if (cells > view_cells(screen)) cells = view_cells(screen);
    if (cells == 0) return;
    uint8_t following = load_view_cell(screen, cells - 1).attribute;
    for (size_t cell = cells; cell-- > 0;) {
        Cell at = load_view_cell(screen, cell);
        if (!is_blank(at.character) || !same_background(at.attribute, following))
            following = at.attribute;
        else if (at.attribute != following)
            store_view_cell(screen, cell, at.character, following);
    }
}

// The top line_count rows of the screen as colour-code text.
std::string encode_color_text(const ScreenView& screen, uint8_t line_count,
                              ColorTextEncoding encoding) {
    std::string text(line_count * MOST_ROW_BYTES, '\0');
    char* out = text.data();
    int attribute_in_force = NO_ATTRIBUTE;
    blend_blank_attributes(screen, line_count);
    for (size_t row = 0; row < line_count; ++row)
        out = put_row(out, screen, row * COLOR_TEXT_ROW_CELLS, attribute_in_force, encoding);
    text.resize(static_cast<size_t>(out - text.data()));
    // A text in UTF-8 that the reader would not know for one (an accented
    // letter or two) begins with a byte order mark.
    auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    if (encoding == ColorTextEncoding::UTF8 && holds_utf8_text(bytes, text.size()) &&
        !looks_like_utf8_text(bytes, text.size()))
        text.insert(0, "\xEF\xBB\xBF");
    return text;
}

bool begins_with_colour_code(const uint8_t* text, size_t n) {
    constexpr size_t CODE_BYTES = 4;
    size_t mark = measure_byte_order_mark(text, n);
    text += mark;
    n -= mark;
    auto hex_digit = [](uint8_t c) { return std::isxdigit(c) != 0; };
    return n >= CODE_BYTES && text[0] == '@' && hex_digit(text[1]) && hex_digit(text[2]) &&
           text[3] == '@';
}
