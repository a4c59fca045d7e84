// The give-back from signal handlers: on a signal that ends or stops the
// process the terminal gets its normal screen, cursor, keyboard modes and a
// silent speaker back, with nothing but async-signal-safe calls; a stopped
// process that continues, or a resized terminal, asks for the screen anew.
#include "terminal/sequences.h"
#include "terminal/terminal.h"
#include "terminal/tty.h"

#include <csignal>

namespace {

volatile sig_atomic_t taken_over = 0;
volatile sig_atomic_t mouse_reports = 0;       // turned on at each take-over
volatile sig_atomic_t given_back_for_stop = 0; // stopped while the terminal was open
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t repaint_wanted = 0;

} // namespace

void give_back_terminal_from_signal() {
    silence_tty_from_signal();
    if (taken_over && mouse_reports)
        write_tty_from_signal(MOUSE_REPORTS_OFF, sizeof MOUSE_REPORTS_OFF - 1);
    if (taken_over) write_tty_from_signal(LEAVE_SCREEN, sizeof LEAVE_SCREEN - 1);
    restore_tty_modes_from_signal();
}

void give_back_terminal_for_stop() {
    given_back_for_stop = 1;
    give_back_terminal_from_signal();
}

void note_continued_from_signal() {
    if (given_back_for_stop) continued = 1;
    given_back_for_stop = 0;
    repaint_wanted = 1;
}

void note_resized_from_signal() {
    repaint_wanted = 1;
}

void note_taken_over_for_handlers(bool now_taken_over) {
    taken_over = now_taken_over ? 1 : 0;
}

void note_mouse_reports_for_handlers(bool reporting) {
    mouse_reports = reporting ? 1 : 0;
}

bool take_repaint_request() {
    if (!repaint_wanted) return false;
    repaint_wanted = 0;
    return true;
}

bool take_continue_request() {
    if (!continued) return false;
    continued = 0;
    return true;
}
