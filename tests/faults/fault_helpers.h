// Helpers of the fault tests that start the real program as a child process.
#pragma once

#include <csignal>
#include <initializer_list>

namespace faults {

// Gives a child process the default action for every signal the tests send,
// and blocks none of them.
inline void reset_signals() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        std::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

} // namespace faults
