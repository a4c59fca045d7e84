// The give-back from signal handlers: on a signal that ends or stops the
// process the terminal gets its normal screen, cursor, keyboard modes and a
// silent speaker back, with nothing but async-signal-safe calls.
#include "terminal/sequences.h"
#include "terminal/terminal.h"
#include "terminal/tty.h"

#include <cerrno>
#include <csignal>

namespace {

volatile sig_atomic_t taken_over = 0;
volatile sig_atomic_t repaint_wanted = 0;

// Gives the terminal back from inside a signal handler.
void give_back_from_handler() {
    silence_tty_from_signal();
    if (taken_over) write_tty_from_signal(LEAVE_SCREEN, sizeof LEAVE_SCREEN - 1);
    restore_tty_modes_from_signal();
}

// SIGINT, SIGTERM, SIGHUP, SIGQUIT and crash signals: the terminal is given
// back and the signal ends the process as it would have (128 + signal).
void end_on_signal(int signal_number) {
    give_back_from_handler();
    std::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

// SIGTSTP: the terminal is given back before the process stops; SIGCONT takes it again.
void stop_on_signal(int signal_number) {
    int saved_errno = errno;
    give_back_from_handler();
    std::signal(signal_number, SIG_DFL);
    sigset_t stop_set;
    sigemptyset(&stop_set);
    sigaddset(&stop_set, signal_number);
    ::sigprocmask(SIG_UNBLOCK, &stop_set, nullptr);
    ::raise(signal_number);
    // Continued: the handler stays for the next stop.
    std::signal(signal_number, stop_on_signal);
    errno = saved_errno;
}

// SIGCONT: takes the terminal again and asks for the whole screen to be painted.
void continue_on_signal(int /*signal_number*/) {
    int saved_errno = errno;
    if (taken_over) {
        set_tty_raw_modes_from_signal();
        write_tty_from_signal(ENTER_SCREEN, sizeof ENTER_SCREEN - 1);
    }
    repaint_wanted = 1;
    errno = saved_errno;
}

// SIGWINCH: the terminal's size changed; everything is painted again.
void resize_on_signal(int /*signal_number*/) {
    repaint_wanted = 1;
}

// Installs a signal handler.
void handle_signal(int signal_number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
}

} // namespace

void install_give_back_handlers() {
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL,
                              SIGABRT, SIGTRAP, SIGSYS})
        handle_signal(signal_number, end_on_signal, SA_RESETHAND | SA_NODEFER);
    handle_signal(SIGTSTP, stop_on_signal, 0);
    handle_signal(SIGCONT, continue_on_signal, SA_RESTART);
    handle_signal(SIGWINCH, resize_on_signal, SA_RESTART);
}

void note_taken_over_for_handlers(bool now_taken_over) {
    taken_over = now_taken_over ? 1 : 0;
}

bool take_repaint_request() {
    if (!repaint_wanted) return false;
    repaint_wanted = 0;
    return true;
}
