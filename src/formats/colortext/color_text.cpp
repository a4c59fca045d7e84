// Colour-code text renderer: colour codes @hh@, directives between @ signs,
// line ends (CR LF, or LF alone) and the end-of-file byte, drawn into the
// screen. The cells drawn are gathered and stored by the block copy a few
// hundred at a time, and always before a scroll or a bell, so that whatever
// shows the screen then sees every cell drawn so far.
#include "formats/colortext/color_text.h"

#include "pc/pc.h"
#include "pc/pc_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <span>

namespace {

constexpr uint8_t AT_SIGN = '@';
constexpr uint8_t SPACE = BLANK;
constexpr uint8_t MONOCHROME_ATTRIBUTE = NORMAL_ATTRIBUTE;
constexpr unsigned BELL_TONE_HZ = 250;
constexpr unsigned BELL_MS = 75;
constexpr unsigned SCROLL_PAUSE_MS = 50;
constexpr size_t GATHERED_CELLS = 256; // cells drawn before they are stored
constexpr size_t WORD_BYTES = 8;       // text bytes looked at together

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
    const ColorTextEvents* events = nullptr;
    const uint8_t* text = nullptr;
    size_t buffer_bytes = 0;
    std::span<const uint8_t> glyphs; // non-zero where a CR or LF byte is a glyph
    int length = 0;
    bool colour_flag = true;
    uint8_t attribute = 0; // set by the last colour code
    size_t write_cell = 0; // where the next cell goes
    int column_count = 0;  // cells written since the last line end
    int row_count = 0;     // line ends taken so far
    int scan = 0;          // next byte of the text to examine
    int plain_end = 0;     // where bytes that can only be drawn as they are end
    // Cells drawn and not yet stored, character and attribute each, from
    // gathered_first on (the last of them just before write_cell). There is
    // room for a word more, so that a whole word of cells always fits.
    uint8_t gathered[2 * (GATHERED_CELLS + WORD_BYTES)] = {};
    size_t gathered_first = 0;
    size_t gathered_count = 0;
};

// The text byte at a position; bytes beyond the buffer read as zero.
uint8_t byte_at(const RenderState& state, int position) {
    auto at = static_cast<size_t>(position);
    return at < state.buffer_bytes ? state.text[at] : 0;
}

// Whether the CR or LF at a position is a line end's byte rather than a glyph.
bool ends_line(const RenderState& state, int position) {
    auto at = static_cast<size_t>(position);
    return at >= state.glyphs.size() || state.glyphs[at] == 0;
}

// The value of a colour-code digit: any byte has one, hex digits their own.
uint8_t digit_value(uint8_t digit) {
    return static_cast<uint8_t>(digit < 0x41 ? digit - 0x30 : digit - 0x37);
}

// Stores the cells drawn since the last store; cells beyond the screen are dropped.
void store_gathered_cells(RenderState& state) {
    size_t cells = screen_cells();
    size_t first = state.gathered_first;
    size_t count = state.gathered_count;
    state.gathered_count = 0;
    if (count == 0 || first >= cells) return;
    copy_bytes(screen_buffer() + 2 * first, state.gathered, 2 * std::min(count, cells - first));
}

// The attribute that drawn cells get.
uint8_t choose_drawing_attribute(const RenderState& state) {
    return state.colour_flag ? state.attribute : MONOCHROME_ATTRIBUTE;
}

// Makes room for a word of cells after the gathered ones; gives where they go.
uint8_t* make_gathered_room(RenderState& state) {
    if (state.gathered_count >= GATHERED_CELLS) store_gathered_cells(state);
    if (state.gathered_count == 0) state.gathered_first = state.write_cell;
    return state.gathered + 2 * state.gathered_count;
}

// Counts n cells just gathered as drawn.
void count_cells(RenderState& state, size_t n) {
    state.gathered_count += n;
    state.write_cell += n;
    state.column_count += static_cast<int>(n);
}

// Draws cells at the write position, a word of them at most at a time.
void put_cells(RenderState& state, const uint8_t* characters, size_t n) {
    uint8_t attribute = choose_drawing_attribute(state);
    while (n > 0) {
        uint8_t* into = make_gathered_room(state);
        size_t take = std::min(n, WORD_BYTES);
        for (size_t i = 0; i < take; ++i) {
            into[2 * i] = characters[i];
            into[2 * i + 1] = attribute;
        }
        count_cells(state, take);
        characters += take;
        n -= take;
    }
}

// Draws one cell at the write position.
void put_cell(RenderState& state, uint8_t character) {
    put_cells(state, &character, 1);
}

// Puts the eight characters of a word of text (little-endian: the first in
// the lowest byte), each with the attribute, as eight cells.
void put_word_of_cells(uint8_t* into, uint64_t word, uint8_t attribute) {
    auto spread = [](uint64_t four) { // byte k of four bytes to byte 2k
        four = (four | four << 16) & 0x0000FFFF0000FFFF;
        return (four | four << 8) & 0x00FF00FF00FF00FF;
    };
    uint64_t attributes = uint64_t{attribute} * 0x0100010001000100;
    uint64_t first = spread(word & 0xFFFFFFFF) | attributes;
    uint64_t second = spread(word >> 32) | attributes;
    std::memcpy(into, &first, sizeof first);
    std::memcpy(into + sizeof first, &second, sizeof second);
}

// The high bit set in each byte of a word (in memory order from the lowest
// bit up) that is @, CR or LF; bytes above such a byte may be marked too.
uint64_t mark_stop_bytes(uint64_t word) {
    constexpr uint64_t ONES = 0x0101010101010101;
    constexpr uint64_t HIGH_BITS = 0x8080808080808080;
    auto zero_bytes = [](uint64_t x) { return (x - ONES) & ~x & HIGH_BITS; };
    return zero_bytes(word ^ (ONES * AT_SIGN)) | zero_bytes(word ^ (ONES * CARRIAGE_RETURN)) |
           zero_bytes(word ^ (ONES * LINE_FEED));
}

// Whether a byte may begin something other than a cell: @, CR or LF.
bool is_stop_byte(uint8_t c) {
    return c == AT_SIGN || c == CARRIAGE_RETURN || c == LINE_FEED;
}

// Draws the bytes from the scan position on that can only be drawn as they
// are (no @, no CR, no LF, not the end-of-file byte that ends the text);
// false when there are none. A word of the text is looked at at once: its
// eight cells are gathered, and those before the first @, CR or LF counted as
// drawn.
bool take_plain_bytes(RenderState& state) {
    int start = state.scan;
    if constexpr (std::endian::native == std::endian::little) {
        uint8_t attribute = choose_drawing_attribute(state);
        while (state.plain_end - state.scan >= static_cast<int>(WORD_BYTES)) {
            uint64_t word = 0;
            std::memcpy(&word, state.text + state.scan, WORD_BYTES);
            uint64_t stops = mark_stop_bytes(word);
            size_t plain = stops == 0 ? WORD_BYTES : std::countr_zero(stops) / 8;
            put_word_of_cells(make_gathered_room(state), word, attribute);
            count_cells(state, plain);
            state.scan += static_cast<int>(plain);
            if (plain < WORD_BYTES) return state.scan > start;
        }
    }
    int end = state.scan;
    while (end < state.plain_end && !is_stop_byte(state.text[end]))
        ++end;
    put_cells(state, state.text + state.scan, static_cast<size_t>(end - state.scan));
    state.scan = end;
    return state.scan > start;
}

// Takes a colour code at the scan position; false when there is none.
bool take_colour_code(RenderState& state) {
    int at = state.scan;
    uint8_t code[4];
    if (static_cast<size_t>(at) + 4 <= state.buffer_bytes) {
        std::memcpy(code, state.text + at, 4); // within the buffer: read at once
    } else {
        for (int i = 0; i < 4; ++i)
            code[i] = byte_at(state, at + i);
    }
    if (code[0] != AT_SIGN || code[3] != AT_SIGN || code[1] == CARRIAGE_RETURN) return false;
    state.attribute = static_cast<uint8_t>(16 * digit_value(code[1]) + digit_value(code[2]));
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

// Asks for the bell: a short low tone.
void ring_bell(const ColorTextEvents& events) {
    if (events.ring_bell != nullptr) events.ring_bell(events.context, BELL_TONE_HZ, BELL_MS);
}

// Takes the directives at the scan position, in table order, each one after
// the one before; false when none matched.
bool take_directives(RenderState& state) {
    if (byte_at(state, state.scan) != AT_SIGN) return false;
    // Most @ signs begin no directive: the letter after them tells.
    uint8_t letter = fold_letter(byte_at(state, state.scan + 1));
    if (std::none_of(std::begin(DIRECTIVES), std::end(DIRECTIVES), [letter](const Directive& d) {
            return static_cast<uint8_t>(d.word[1]) == letter;
        }))
        return false;
    bool matched = false;
    for (int entry = 0; entry < static_cast<int>(std::size(DIRECTIVES)); ++entry) {
        if (!matches_directive(state, DIRECTIVES[entry])) continue;
        matched = true;
        state.scan += DIRECTIVES[entry].length_bytes;
        if (entry == BELL_ENTRY) {
            store_gathered_cells(state); // the screen as drawn so far, while the bell sounds
            ring_bell(*state.events);
        }
    }
    return matched;
}

// Takes a line end of `bytes` bytes (CR LF, or LF alone): fills the row,
// moves on, scrolls at the bottom. Gives false when the line end on the bottom
// row ends the drawing: when its last byte is one of the text's last two.
bool take_line_end(RenderState& state, int rows, int columns, int bytes) {
    static constexpr auto BLANKS = [] {
        std::array<uint8_t, 255> blanks{};
        blanks.fill(SPACE);
        return blanks;
    }();
    if (state.column_count < columns)
        put_cells(state, BLANKS.data(), static_cast<size_t>(columns - state.column_count));
    if (state.row_count >= rows - 1) {
        if (state.scan + bytes - 1 >= state.length - 2) return false;
        store_gathered_cells(state);
        state.write_cell = static_cast<size_t>(rows - 1) * static_cast<size_t>(columns);
        scroll_up_one_line(*state.events);
    }
    state.scan += bytes;
    state.column_count = 0;
    ++state.row_count;
    return true;
}

// Draws the text from the scan position on; the cells drawn last may still
// be gathered when it returns.
void draw_text(RenderState& state, const ScreenGeometry& geometry) {
    while (state.scan < state.length) {
        // Plain bytes up to the next @ or CR, then most often a colour code
        // (it begins with @, so it is never the end-of-file byte).
        take_plain_bytes(state);
        if (state.scan >= state.length) return;
        if (take_colour_code(state)) continue;
        uint8_t c = byte_at(state, state.scan);
        if (c == END_OF_FILE && state.scan == state.length - 1) return;
        if (take_directives(state)) continue;
        if (c == CARRIAGE_RETURN && byte_at(state, state.scan + 1) == LINE_FEED &&
            ends_line(state, state.scan) && ends_line(state, state.scan + 1)) {
            if (!take_line_end(state, geometry.rows, geometry.columns, 2)) return;
            continue;
        }
        if (c == LINE_FEED && ends_line(state, state.scan)) { // a line end as Linux writes it
            if (!take_line_end(state, geometry.rows, geometry.columns, 1)) return;
            continue;
        }
        put_cell(state, c);
        ++state.scan;
    }
}

} // namespace

// Draws a colour-code text into the screen buffer from the top-left cell.
void render_color_text(const ColorTextEvents& events, const uint8_t* text, bool colour_flag,
                       int32_t length, size_t buffer_bytes,
                       std::span<const uint8_t> line_end_glyphs) {
    ScreenGeometry geometry = get_screen_geometry();
    RenderState state;
    state.events = &events;
    state.text = text;
    state.glyphs = line_end_glyphs;
    state.buffer_bytes = text == nullptr ? 0 : buffer_bytes;
    state.length = length;
    state.colour_flag = colour_flag;
    // Bytes that lie in the buffer and before the end-of-file byte that may end the text.
    state.plain_end = static_cast<int>(
        std::min(static_cast<size_t>(std::max(0, state.length)), state.buffer_bytes));
    if (state.plain_end > 0 && state.plain_end == state.length &&
        state.text[state.plain_end - 1] == END_OF_FILE)
        --state.plain_end;
    draw_text(state, geometry);
    store_gathered_cells(state);
}

// Moves every row of the screen up by one; the bottom row is left as it was.
void scroll_up_one_line(const ColorTextEvents& events) {
    scroll_screen_up_one_row();
    if (events.pause_after_scroll != nullptr)
        events.pause_after_scroll(events.context, SCROLL_PAUSE_MS);
}
