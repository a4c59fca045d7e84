// The process's signals. The handlers call only async-signal-safe code: the
// clean-up of an output file that is being written, and the give-back of the
// terminal.
#include "platform/signals.h"

#include "files/files.h"
#include "pc/pc.h"
#include "platform/status_line.h"
#include "terminal/terminal.h"

#include <cerrno>
#include <csignal>

namespace {

// What the ending handler calls besides (the end of the workers).
void (*volatile ending_clean_up)() = nullptr;

// Installs a signal handler, unless the signal was ignored when the process
// started (nohup, a shell's background job): such a signal stays ignored. One
// system call does both as a rule; a second one puts the ignoring back (the
// callers block the signals meanwhile, so none meets the handler between).
void handle_signal(int signal_number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    struct sigaction before {};
    if (::sigaction(signal_number, &action, &before) == 0 && before.sa_handler == SIG_IGN)
        ::sigaction(signal_number, &before, nullptr);
}

// A signal that ends the process: the disk and the terminal are left as the
// user had them (each worker ended first, having done the same), and the
// signal ends the process as it would have (128 + signal).
void end_on_signal(int signal_number) {
    clean_up_output_from_signal();
    give_back_terminal_from_signal();
    if (void (*clean_up)() = ending_clean_up) clean_up();
    clear_status_line_from_signal();
    std::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

// A stop: the terminal is given back before the process stops; the next paint
// after it continues takes it again.
void stop_on_signal(int signal_number) {
    int saved_errno = errno;
    give_back_terminal_for_stop();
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

// SIGCONT: the terminal is to be taken again and painted whole.
void continue_on_signal(int /*signal_number*/) {
    note_continued_from_signal();
}

// SIGWINCH: the terminal's size changed; everything is painted again.
void resize_on_signal(int /*signal_number*/) {
    note_resized_from_signal();
}

// Blocks every signal while handlers are installed; gives the mask to put back.
sigset_t block_signals() {
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &before);
    return before;
}

} // namespace

void install_ending_handlers() {
    sigset_t before = block_signals();
    for (int signal_number : {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                              SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT,
                              SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS})
        handle_signal(signal_number, end_on_signal, SA_RESETHAND | SA_NODEFER);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
        handle_signal(signal_number, end_on_signal, SA_RESETHAND | SA_NODEFER);
    // A failed write is reported, not the end of the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

void handle_ending_signal_always(int signal_number) {
    sigset_t before = block_signals();
    std::signal(signal_number, SIG_DFL); // not ignored, so that the handler stays
    handle_signal(signal_number, end_on_signal, SA_RESETHAND | SA_NODEFER);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

void install_terminal_handlers() {
    sigset_t before = block_signals();
    for (int signal_number : {SIGTSTP, SIGTTIN, SIGTTOU})
        handle_signal(signal_number, stop_on_signal, 0);
    handle_signal(SIGCONT, continue_on_signal, SA_RESTART);
    handle_signal(SIGWINCH, resize_on_signal, SA_RESTART);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

void clean_up_on_ending_signal(void (*clean_up)()) {
    ending_clean_up = clean_up;
}
