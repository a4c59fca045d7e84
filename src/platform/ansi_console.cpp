// The console's ANSI driver (stand-in: characters, CR and LF only).
#include "platform/ansi_console.h"

#include "platform/machine.h"
#include "platform/platform.h"

void reset_ansi_console() {}

void write_ansi_console(const char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n') {
            machine.cursor_column = 1;
            if (machine.cursor_row < machine.rows) ++machine.cursor_row;
            continue;
        }
        store_cell(static_cast<size_t>(machine.cursor_row - 1) * machine.columns +
                       static_cast<size_t>(machine.cursor_column - 1),
                   c, 0x07);
        if (machine.cursor_column < machine.columns) ++machine.cursor_column;
    }
}
