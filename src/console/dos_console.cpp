// The console's own rules: the C runtime's text mode writes each LF as CR LF,
// and the DOS console write stops at the first 0x1A of a write and turns TAB
// into blanks up to the next tab stop, before the ANSI driver sees a byte.
#include "console/console.h"

#include "console/console_rules.h"
#include "console/escape_parser.h"
#include "pc/pc_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr int TAB_STOP_COLUMNS = 8;

// The bytes that the DOS console write and the text mode handle themselves:
// LF (written as CR LF), TAB, 0x1A and BEL (after which the write stops).
constexpr std::array<bool, 256> DOS_BYTES = [] {
    std::array<bool, 256> handled{};
    for (uint8_t c : {LINE_FEED, TAB, END_OF_FILE, BELL})
        handled[c] = true;
    return handled;
}();

// Whether any of the eight bytes of a word is below ESC (0x1B), as the bytes
// that the DOS console handles are.
bool has_byte_below_escape(uint64_t word) {
    constexpr uint64_t ONES = 0x0101010101010101;
    constexpr uint64_t HIGH_BITS = 0x8080808080808080;
    return ((word - ONES * ESCAPE) & ~word & HIGH_BITS) != 0;
}

// The bytes of the write that the DOS console passes on unchanged, from
// `from` up to the next byte that it handles itself; eight bytes at a time
// where none of them is a control.
size_t find_plain_run_end(const uint8_t* bytes, size_t from, size_t n) {
    constexpr size_t WORD_BYTES = sizeof(uint64_t);
    while (from < n) {
        if (n - from >= WORD_BYTES) {
            uint64_t word = 0;
            std::memcpy(&word, bytes + from, WORD_BYTES);
            if (!has_byte_below_escape(word)) {
                from += WORD_BYTES;
                continue;
            }
        }
        for (size_t stop = std::min(from + WORD_BYTES, n); from < stop; ++from)
            if (DOS_BYTES[bytes[from]]) return from;
    }
    return n;
}

// Passes one byte that the DOS console handles to the driver; false at 0x1A,
// which ends the write.
bool take_dos_byte(DosConsole& console, uint8_t c) {
    static constexpr uint8_t CR_LF[] = {CARRIAGE_RETURN, LINE_FEED};
    static constexpr uint8_t BLANKS[TAB_STOP_COLUMNS] = {BLANK, BLANK, BLANK, BLANK,
                                                         BLANK, BLANK, BLANK, BLANK};
    if (c == END_OF_FILE) return false;
    if (c == LINE_FEED) {
        take_console_bytes(console.parser, console.rules, CR_LF, 2); // text mode: CR LF for LF
    } else if (c == TAB) {
        // Blanks up to the next tab stop (more from a cursor left of the screen).
        int column = console.rules.screen->cursor_column;
        int spaces = TAB_STOP_COLUMNS - (column - 1) % TAB_STOP_COLUMNS;
        for (int left = spaces; left > 0; left -= TAB_STOP_COLUMNS)
            take_console_bytes(console.parser, console.rules, BLANKS,
                               static_cast<size_t>(std::min(left, TAB_STOP_COLUMNS)));
    } else {
        take_console_bytes(console.parser, console.rules, &c, 1);
    }
    return true;
}

// The console write of the bytes, the driver's cursor kept by the rules.
ConsoleWrite write_runs(DosConsole& console, const uint8_t* bytes, size_t n) {
    size_t i = 0;
    while (i < n) {
        size_t end = find_plain_run_end(bytes, i, n);
        if (end > i) {
            take_console_bytes(console.parser, console.rules, bytes + i, end - i);
            i = end;
            continue;
        }
        if (!take_dos_byte(console, bytes[i])) return ConsoleWrite{n, false};
        ++i;
        if (take_bell(console.rules)) return ConsoleWrite{i, true};
    }
    return ConsoleWrite{n, false};
}

} // namespace

ConsoleWrite write_dos_console(DosConsole& console, TextScreen& screen, const char* bytes,
                               size_t n) {
    begin_console_write(console.rules, screen);
    ConsoleWrite done = write_runs(console, reinterpret_cast<const uint8_t*>(bytes), n);
    end_console_write(console.rules);
    return done;
}

namespace {

// Whether the numbers of an SGR sequence hold one that only today's codes
// have: 38 or 48 (a colour of 256 or of 24 bits), 90 to 97 or 100 to 107
// (the bright colours).
bool may_read_todays_colour(const uint16_t* values, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint16_t v = values[i];
        if (v == 38 || v == 48 || (v >= 90 && v <= 97) || (v >= 100 && v <= 107)) return true;
    }
    return false;
}

} // namespace

bool holds_todays_colour_codes(const uint8_t* bytes, size_t n) {
    // Each ESC [ sequence of digits and ';' is looked at as the console's
    // pen would read it: on a pen of its own, which tells whether one of
    // today's codes was read.
    for (size_t at = 0; at + 2 < n; ++at) {
        const void* escape = std::memchr(bytes + at, ESCAPE, n - 2 - at);
        if (escape == nullptr) break;
        at = static_cast<size_t>(static_cast<const uint8_t*>(escape) - bytes);
        if (bytes[at + 1] != '[') continue;
        uint16_t values[STACK_PARAMETERS];
        size_t count = 0;
        int value = -1;
        size_t end = at + 2;
        for (; end < n && count < STACK_PARAMETERS; ++end) {
            uint8_t c = bytes[end];
            if (c >= '0' && c <= '9') {
                value = (std::max(value, 0) * 10 + (c - '0')) % 256;
            } else if (c == ';') {
                values[count++] = static_cast<uint16_t>(std::max(value, 0));
                value = -1;
            } else if (c != '?' && c != '=') { // both ignored, as the parser ignores them
                break;
            }
        }
        if (end >= n) break; // no ESC after it
        // The bytes looked at hold no ESC: the next is looked for after them.
        size_t after = end - 1;
        if (count >= STACK_PARAMETERS) {
            at = after;
            continue;
        }
        if (value >= 0 || count > 0) values[count++] = static_cast<uint16_t>(std::max(value, 0));
        auto final_byte = static_cast<FinalByte>(bytes[end]);
        at = after;
        if (final_byte == FinalByte::TRUE_COLOUR ||
            (final_byte == FinalByte::SGR && may_read_todays_colour(values, count)))
            if (reads_todays_colour(ControlSequence{values, count, final_byte})) return true;
    }
    return false;
}

bool console_asks_ice_colours(const DosConsole& console) {
    return console.rules.ice_colours;
}
