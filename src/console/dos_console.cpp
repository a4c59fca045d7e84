// The console's own rules: the C runtime's text mode writes each LF as CR LF,
// and the DOS console write stops at the first 0x1A of a write and turns TAB
// into blanks up to the next tab stop, before the ANSI driver sees a byte.
#include "console/console.h"

#include "console/console_rules.h"
#include "pc/pc.h"
#include "pc/pc_text.h"

namespace {

constexpr int TAB_STOP_COLUMNS = 8;

// The DOS console write of one byte; false at 0x1A, which ends the write.
bool take_dos_byte(uint8_t c) {
    if (c == END_OF_FILE) return false;
    if (c != TAB) {
        take_console_byte(c);
        return true;
    }
    int spaces = TAB_STOP_COLUMNS - (get_screen_geometry().cursor_column - 1) % TAB_STOP_COLUMNS;
    for (int i = 0; i < spaces; ++i)
        take_console_byte(BLANK);
    return true;
}

} // namespace

void reset_dos_console() {
    reset_escape_parser();
    reset_console_rules();
}

ConsoleWrite write_dos_console(const char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        auto c = static_cast<uint8_t>(bytes[i]);
        // text mode: CR LF for LF
        if (c == LINE_FEED && !take_dos_byte(CARRIAGE_RETURN)) return ConsoleWrite{n, false};
        if (!take_dos_byte(c)) return ConsoleWrite{n, false};
        if (take_bell()) return ConsoleWrite{i + 1, true};
    }
    return ConsoleWrite{n, false};
}
