// The terminal session: the emulated screen shown on the controlling
// terminal from the first change on (the alternate screen, keyboard raw),
// painted as it changes, its keys read, and the user's screen given back.
// The session reads the machine's screen; it never writes the machine.
#include "terminal/terminal.h"

#include "pc/machine.h"
#include "pc/pc.h"
#include "terminal/key_sequences.h"
#include "terminal/painter.h"
#include "terminal/pane_cells.h"
#include "terminal/sequences.h"
#include "terminal/tty.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr size_t KEY_CHUNK_BYTES = 64;
// How long the rest of a key's sequence may take after its ESC; an ESC alone
// after that is the Esc key.
constexpr int KEY_SEQUENCE_WAIT_MS = 100;

struct TerminalState {
    bool open = false;
    bool console_is_terminal = false; // standard output is this terminal
    bool taken_over = false;          // on the alternate screen, keyboard raw
    bool released = false;            // the user's screen has been given back
    PaintState paint;
    std::vector<uint8_t> start_cells; // what the terminal showed, as cells
    int start_shape = CURSOR_NORMAL;
    int start_row = 0; // terminal cursor at start, from 0
    int start_column = 0;
    int start_screen_row = 1; // the emulated cursor's row at start, from 1
    int start_screen_column = 1;
    int normal_row_offset = 0;    // terminal row (from 0) of screen row 1 on the normal screen
    int normal_column_offset = 0; // the same for columns
    uint64_t console_bytes_at_release = 0;
    int smallest_rows = 0; // the terminal's smallest size while it showed the screen
    int smallest_columns = 0;
    std::string pending_keys; // keys read before they were asked for
    std::string out;          // one update, written at once
    bool mouse_wheel = false; // the mouse's reports asked for at each take-over
    // A picture of its own (paint_terminal_picture): its size when last
    // painted, and whether a signal asked for it to be painted afresh.
    int picture_rows = 0;
    int picture_columns = 0;
    int picture_window_columns = 0;
    bool picture_repaint = false;
};

TerminalState terminal;

// Sends the update collected in terminal.out, in one write.
void send_update() {
    if (terminal.out.empty()) return;
    write_tty(terminal.out);
    terminal.out.clear();
}

// Reads the terminal's size into the painter's state.
void read_terminal_size() {
    int rows = 0;
    int columns = 0;
    if (read_tty_size(rows, columns)) {
        terminal.paint.terminal_rows = rows;
        terminal.paint.terminal_columns = columns;
    }
}

// The screen buffer as it stands, cell bytes in order.
std::vector<uint8_t> current_cells() {
    const uint8_t* cells = screen_buffer();
    return std::vector<uint8_t>(cells, cells + 2 * screen_cells());
}

// Whether the emulated screen still shows what the terminal showed at start.
bool screen_untouched() {
    return machine.cursor_shape == terminal.start_shape &&
           terminal.start_cells.size() == 2 * screen_cells() &&
           std::equal(terminal.start_cells.begin(), terminal.start_cells.end(), screen_buffer());
}

// The screen as the painter sees it.
PaintScreen paint_screen() {
    ScreenGeometry geometry = get_screen_geometry();
    return PaintScreen{screen_buffer(),     geometry.rows,
                       geometry.columns,    geometry.cursor_column,
                       geometry.cursor_row, machine.cursor_shape != CURSOR_HIDDEN};
}

// The terminal position (from 0) of the emulated cursor on the normal screen.
void append_cursor_on_normal_screen() {
    ScreenGeometry geometry = get_screen_geometry();
    int row = std::min(geometry.cursor_row - 1 + terminal.normal_row_offset,
                       terminal.paint.terminal_rows - 1);
    int column = std::min(geometry.cursor_column - 1 + terminal.normal_column_offset,
                          terminal.paint.terminal_columns - 1);
    PaintState unknown;
    append_cursor_move(terminal.out, unknown, std::max(row, 0), std::max(column, 0));
}

// Notes where the terminal's cursor stands (from 0): on the normal screen,
// the row and column of the emulated cursor as it was at start.
void note_start_cursor(int row, int column) {
    terminal.start_row = row;
    terminal.start_column = column;
    terminal.normal_row_offset = row - (terminal.start_screen_row - 1);
    terminal.normal_column_offset = column - (terminal.start_screen_column - 1);
}

// Asks the terminal anew where its cursor stands, after a stop: the shell
// printed below the rows where the program started, and the user's screen is
// to come back below what it printed.
void ask_start_cursor_again() {
    int row = 0;
    int column = 0;
    if (ask_tty_cursor(row, column, terminal.pending_keys)) note_start_cursor(row, column);
}

// Takes the terminal over: the keyboard raw, the alternate screen, painted
// whole from the next update on. A process started in the background stops
// when it sets the keyboard, and sets it once it is in the foreground.
void take_over() {
    set_tty_raw_modes();
    while (take_continue_request()) { // stopped before or on the way: the cursor moved since
        ask_start_cursor_again();
        set_tty_raw_modes();
    }
    terminal.out += ENTER_SCREEN;
    if (terminal.mouse_wheel) terminal.out += MOUSE_REPORTS_ON;
    forget_shown(terminal.paint);
    terminal.taken_over = true;
    note_taken_over_for_handlers(true);
}

// Takes the terminal again after a stop gave it back.
void take_over_again() {
    ask_start_cursor_again();
    take_over();
}

// Notes the terminal's size while it shows the screen.
void note_size_shown() {
    if (terminal.smallest_rows == 0 || terminal.paint.terminal_rows < terminal.smallest_rows)
        terminal.smallest_rows = terminal.paint.terminal_rows;
    if (terminal.smallest_columns == 0 ||
        terminal.paint.terminal_columns < terminal.smallest_columns)
        terminal.smallest_columns = terminal.paint.terminal_columns;
}

// Paints the emulated screen onto the normal screen, in the rows it stood on,
// with the pen and cursor left normal.
void leave_picture_on_normal_screen() {
    PaintState normal;
    normal.terminal_rows = terminal.paint.terminal_rows;
    normal.terminal_columns = terminal.paint.terminal_columns;
    normal.row_offset = terminal.normal_row_offset;
    normal.pc_colours = terminal.paint.pc_colours;
    PaintScreen screen = paint_screen();
    screen.cursor_visible = false;
    append_screen_update(terminal.out, normal, screen);
    terminal.out += NORMAL_PEN_AND_CURSOR;
    append_cursor_on_normal_screen();
}

// Turns the mouse's reports off before the terminal is given back, when they
// were turned on.
void append_mouse_reports_off() {
    if (terminal.taken_over && terminal.mouse_wheel) terminal.out += MOUSE_REPORTS_OFF;
}

// Takes a signal's request to paint everything again (a resize, a continue)
// for a picture of its own: the size read anew, the next picture painted on a
// cleared screen.
void take_picture_repaint_request() {
    if (!take_repaint_request()) return;
    read_terminal_size();
    terminal.picture_repaint = true;
}

// Reads what the terminal sent into the keys waiting; false at the end of
// its input (a hang-up).
bool read_more_keys() {
    char chunk[KEY_CHUNK_BYTES];
    size_t got = read_tty_input(chunk, sizeof chunk);
    terminal.pending_keys.append(chunk, got);
    return got > 0;
}

} // namespace

bool open_terminal(TerminalStart& found) {
    if (!open_tty()) return false;
    terminal = TerminalState{};
    terminal.open = true;
    terminal.console_is_terminal = stdout_is_tty();
    read_terminal_size();
    found = TerminalStart{};
    found.rows = terminal.paint.terminal_rows;
    found.columns = terminal.paint.terminal_columns;
    found.console_is_terminal = terminal.console_is_terminal;
    note_taken_over_for_handlers(false);
    TmuxPane pane;
    if (read_tty_console_screen(found.screen)) {
        found.screen_read = true;
        found.screen_is_text_mode = true;
    } else if (read_tty_tmux_pane(pane)) {
        found.screen = decode_pane_cells(pane);
        found.screen_read = true;
    }
    if (found.screen_read) {
        found.cursor_row = found.screen.cursor_row;
        found.cursor_column = found.screen.cursor_column;
    } else if (!ask_tty_cursor(found.cursor_row, found.cursor_column, terminal.pending_keys)) {
        found.cursor_row = 0; // no answer: the top-left corner
        found.cursor_column = 0;
    }
    terminal.start_row = found.cursor_row;
    terminal.start_column = found.cursor_column;
    return true;
}

void begin_terminal_session() {
    ScreenGeometry geometry = get_screen_geometry();
    terminal.start_screen_row = geometry.cursor_row;
    terminal.start_screen_column = geometry.cursor_column;
    note_start_cursor(terminal.start_row, terminal.start_column);
    terminal.start_cells = current_cells();
    terminal.start_shape = machine.cursor_shape;
}

bool terminal_showing() {
    return terminal.open && !terminal.released;
}

bool terminal_untouched() {
    return terminal.open && !terminal.taken_over && !terminal.released && screen_untouched();
}

void note_terminal_text_shown() {
    terminal.start_cells = current_cells();
}

bool terminal_released() {
    return terminal.released;
}

void paint_terminal() {
    if (!terminal.open || terminal.released) return;
    if (!terminal.taken_over) {
        if (screen_untouched()) return;
        take_over();
    } else if (take_continue_request()) {
        take_over_again();
    }
    if (take_repaint_request()) {
        read_terminal_size();
        forget_shown(terminal.paint);
        terminal.out += CLEAR_SCREEN;
    }
    append_screen_update(terminal.out, terminal.paint, paint_screen());
    note_size_shown();
    send_update();
}

bool terminal_cut(int& rows, int& columns) {
    ScreenGeometry geometry = get_screen_geometry();
    if (terminal.smallest_rows == 0) return false; // never shown
    if (terminal.smallest_rows >= geometry.rows && terminal.smallest_columns >= geometry.columns)
        return false;
    rows = terminal.smallest_rows;
    columns = terminal.smallest_columns;
    return true;
}

void release_terminal() {
    if (!terminal.open || terminal.released) return;
    silence_terminal_tone();
    append_mouse_reports_off();
    if (terminal.taken_over) terminal.out += LEAVE_SCREEN;
    append_cursor_on_normal_screen();
    send_update();
    if (terminal.taken_over) set_tty_user_modes();
    terminal.taken_over = false;
    note_taken_over_for_handlers(false);
    terminal.released = true;
    terminal.console_bytes_at_release = machine.console_bytes;
}

void close_terminal() {
    if (!terminal.open) return;
    silence_terminal_tone();
    if (terminal.released) {
        // Nothing printed on the normal screen since: the cursor goes back to
        // where it stood at start, so the next prompt lands where it would have.
        if (!terminal.console_is_terminal ||
            machine.console_bytes == terminal.console_bytes_at_release) {
            PaintState unknown;
            append_cursor_move(terminal.out, unknown, terminal.start_row, terminal.start_column);
        }
    } else if (terminal.taken_over || !screen_untouched()) {
        // The picture is painted with line feeds that must not turn into CR LF.
        append_mouse_reports_off();
        if (terminal.taken_over)
            terminal.out += LEAVE_SCREEN;
        else
            set_tty_raw_modes();
        terminal.taken_over = true; // the modes are put back below
        leave_picture_on_normal_screen();
        note_size_shown();
    }
    send_update();
    if (terminal.taken_over) set_tty_user_modes();
    terminal.taken_over = false;
    note_taken_over_for_handlers(false);
    close_tty();
    terminal.open = false;
}

bool terminal_key_waiting() {
    if (!terminal.open) return true;
    if (!terminal.taken_over && !terminal.released) {
        // A wait for a key takes the keyboard even when nothing was drawn.
        take_over();
        append_screen_update(terminal.out, terminal.paint, paint_screen());
        note_size_shown();
        send_update();
    }
    if (!terminal.pending_keys.empty()) return true;
    return wait_tty_input(); // false after a signal: the caller paints and asks again
}

int read_terminal_key() {
    if (terminal.pending_keys.empty()) {
        char chunk[KEY_CHUNK_BYTES];
        size_t got = read_tty_input(chunk, sizeof chunk);
        if (got == 0) return -1;
        // A key that sends a sequence (ESC first) is one key; other bytes are
        // keys typed ahead.
        if (chunk[0] == '\x1b') got = 1;
        terminal.pending_keys = std::string(chunk, got);
    }
    int key = static_cast<unsigned char>(terminal.pending_keys.front());
    terminal.pending_keys.erase(terminal.pending_keys.begin());
    return key;
}

void sound_terminal_tone(unsigned frequency_hz) {
    if (!terminal.open) return;
    if (tty_has_speaker()) {
        sound_tty_speaker(frequency_hz);
        return;
    }
    write_tty("\a");
}

void silence_terminal_tone() {
    if (terminal.open) sound_tty_speaker(0);
}

void report_terminal_mouse_wheel() {
    if (terminal.mouse_wheel || !terminal.open || terminal.released) return;
    terminal.mouse_wheel = true;
    note_mouse_reports_for_handlers(true);
    if (terminal.taken_over) {
        terminal.out += MOUSE_REPORTS_ON;
        send_update();
    }
}

void read_terminal_window(int& rows, int& columns) {
    take_picture_repaint_request();
    rows = terminal.paint.terminal_rows;
    columns = terminal.paint.terminal_columns;
}

void choose_terminal_colours(bool pc_colours) {
    if (terminal.paint.pc_colours == pc_colours) return;
    forget_shown(terminal.paint);
    terminal.paint.pc_colours = pc_colours;
}

void paint_terminal_picture(const PaintScreen& picture, bool ice_colours, int still_bottom_rows,
                            int window_columns) {
    if (!terminal.open || terminal.released) return;
    if (!terminal.taken_over)
        take_over();
    else if (take_continue_request())
        take_over_again();
    take_picture_repaint_request();
    if (terminal.picture_repaint || picture.rows != terminal.picture_rows ||
        picture.columns != terminal.picture_columns ||
        window_columns != terminal.picture_window_columns) {
        // What a larger picture showed before is not left beside a smaller one.
        forget_shown(terminal.paint);
        terminal.out += CLEAR_SCREEN;
        terminal.picture_repaint = false;
        terminal.picture_rows = picture.rows;
        terminal.picture_columns = picture.columns;
        terminal.picture_window_columns = window_columns;
    } else if (ice_colours != terminal.paint.ice_colours) {
        forget_shown(terminal.paint);
    }
    terminal.paint.ice_colours = ice_colours;
    terminal.paint.still_bottom_rows = still_bottom_rows;
    terminal.paint.window_columns = window_columns;
    append_screen_update(terminal.out, terminal.paint, picture);
    send_update();
}

KeyPress read_terminal_key_press(int wait_ms) {
    KeyPress key;
    if (!terminal.open) {
        key.name = KeyName::HANG_UP;
        return key;
    }
    for (;;) {
        if (!terminal.pending_keys.empty()) {
            size_t used = decode_key_press(terminal.pending_keys, false, key);
            if (used == 0) {
                // A sequence begun: the rest comes at once, or it was the Esc key.
                int more = wait_tty_input_ms(KEY_SEQUENCE_WAIT_MS);
                if (more > 0 && read_more_keys()) continue;
                used = decode_key_press(terminal.pending_keys, true, key);
            }
            terminal.pending_keys.erase(0, used);
            return key;
        }
        if (wait_tty_input_ms(wait_ms) <= 0) return KeyPress{}; // no key in time, or a signal
        if (!read_more_keys()) {
            key.name = KeyName::HANG_UP;
            return key;
        }
    }
}
