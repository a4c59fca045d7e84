// Colour-code text renderer: colour codes @hh@, directives between @ signs,
// CR LF line ends and the end-of-file byte, drawn straight into the screen.
#include "colortext/color_text.h"

#include "pc/pc_text.h"
#include "platform/platform.h"

#include <iterator>

namespace {

constexpr uint8_t AT_SIGN = '@';
constexpr uint8_t SPACE = BLANK;
constexpr uint8_t MONOCHROME_ATTRIBUTE = NORMAL_ATTRIBUTE;
constexpr unsigned BELL_TONE_HZ = 250;
constexpr unsigned BELL_MS = 75;
constexpr unsigned SCROLL_PAUSE_MS = 50;

struct Directive {
    const char* word;
    int length_bytes;
};

// Directives in the order they are matched (@STOP@ is in it twice); the last
// one rings the bell.
constexpr Directive DIRECTIVES[] = {{"@STOP@", 6},    {"@CLS@", 5},   {"@NOSTOP@", 8},
                                    {"@NOPAUSE@", 9}, {"@PAUSE@", 7}, {"@STOP@", 6},
                                    {"@BELL@", 6}};
constexpr int BELL_ENTRY = 6;

// One call's drawing state.
struct RenderState {
    const uint8_t* text = nullptr;
    size_t buffer_bytes = 0;
    int length = 0;
    bool colour_flag = true;
    uint8_t attribute = 0; // set by the last colour code
    size_t write_cell = 0; // where the next cell goes
    int column_count = 0;  // cells written since the last line end
    int row_count = 0;     // line ends taken so far
    int scan = 0;          // next byte of the text to examine
};

// The text byte at a position; bytes beyond the buffer read as zero.
uint8_t byte_at(const RenderState& state, int position) {
    auto at = static_cast<size_t>(position);
    return at < state.buffer_bytes ? state.text[at] : 0;
}

// The value of a colour-code digit: any byte has one, hex digits their own.
uint8_t digit_value(uint8_t digit) {
    return static_cast<uint8_t>(digit < 0x41 ? digit - 0x30 : digit - 0x37);
}

// Writes one cell at the write position, in the attribute the flag asks for.
void put_cell(RenderState& state, uint8_t character) {
    store_cell(state.write_cell, character,
               state.colour_flag ? state.attribute : MONOCHROME_ATTRIBUTE);
    ++state.write_cell;
    ++state.column_count;
}

// Takes a colour code at the scan position; false when there is none.
bool take_colour_code(RenderState& state) {
    int at = state.scan;
    if (byte_at(state, at) != AT_SIGN || byte_at(state, at + 3) != AT_SIGN ||
        byte_at(state, at + 1) == CARRIAGE_RETURN)
        return false;
    state.attribute = static_cast<uint8_t>(16 * digit_value(byte_at(state, at + 1)) +
                                           digit_value(byte_at(state, at + 2)));
    state.scan += 4;
    return true;
}

// Tells whether the text at the scan position spells a directive, any case.
bool matches_directive(const RenderState& state, const Directive& directive) {
    for (int i = 0; i < directive.length_bytes; ++i) {
        uint8_t c = byte_at(state, state.scan + i);
        if (c == 0 || fold_letter(c) != static_cast<uint8_t>(directive.word[i])) return false;
    }
    return true;
}

// Sounds the bell: a short low tone.
void ring_bell() {
    tone_on(BELL_TONE_HZ);
    delay_ms(BELL_MS);
    tone_off();
}

// Takes the directives at the scan position, in table order, each one after
// the one before; false when none matched.
bool take_directives(RenderState& state) {
    if (byte_at(state, state.scan) != AT_SIGN) return false;
    bool matched = false;
    for (int entry = 0; entry < static_cast<int>(std::size(DIRECTIVES)); ++entry) {
        if (!matches_directive(state, DIRECTIVES[entry])) continue;
        matched = true;
        state.scan += DIRECTIVES[entry].length_bytes;
        if (entry == BELL_ENTRY) ring_bell();
    }
    return matched;
}

// Takes a CR LF line end: fills the row, moves on, scrolls at the bottom.
// Gives false when the line end on the bottom row ends the drawing.
bool take_line_end(RenderState& state, int rows, int columns) {
    while (state.column_count < columns)
        put_cell(state, SPACE);
    if (state.row_count >= rows - 1) {
        if (state.scan >= state.length - 3) return false;
        state.write_cell = static_cast<size_t>(rows - 1) * static_cast<size_t>(columns);
        scroll_up_one_line();
    }
    state.scan += 2;
    state.column_count = 0;
    ++state.row_count;
    return true;
}

} // namespace

// Draws a colour-code text into the screen buffer from the top-left cell.
void render_color_text(const uint8_t* text, bool colour_flag, int16_t length, size_t buffer_bytes) {
    ScreenGeometry geometry = get_screen_geometry();
    RenderState state;
    state.text = text;
    state.buffer_bytes = text == nullptr ? 0 : buffer_bytes;
    state.length = length;
    state.colour_flag = colour_flag;
    while (state.scan < state.length) {
        uint8_t c = byte_at(state, state.scan);
        if (c == END_OF_FILE && state.scan == state.length - 1) return;
        if (take_colour_code(state) || take_directives(state)) continue;
        if (c == CARRIAGE_RETURN && byte_at(state, state.scan + 1) == LINE_FEED) {
            if (!take_line_end(state, geometry.rows, geometry.columns)) return;
            continue;
        }
        put_cell(state, c);
        ++state.scan;
    }
}

// Moves every row of the screen up by one; the bottom row is left as it was.
void scroll_up_one_line() {
    ScreenGeometry geometry = get_screen_geometry();
    if (geometry.rows > 1) {
        size_t row_bytes = static_cast<size_t>(geometry.columns) * 2;
        uint8_t* screen = screen_buffer();
        copy_bytes(screen, screen + row_bytes, (geometry.rows - 1U) * row_bytes);
    }
    delay_ms(SCROLL_PAUSE_MS);
}
