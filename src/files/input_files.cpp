// Inputs that are not opened by their name: the standard descriptors held
// when they are closed, standard input as a source, and the wait for the
// first bytes of a pipe or FIFO.
#include "files/file_state.h"
#include "files/files.h"
#include "pc/fault_seams.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How often a wait for input asks its watcher whether to give up.
constexpr int INPUT_WAIT_STEP_MS = 100;

// Waits until an open file has bytes to read or has ended, or, while input
// waits are watched, until the watcher gives up; false then.
bool poll_for_bytes(int handle) {
    int step_ms = file_state.stop_input_wait != nullptr ? INPUT_WAIT_STEP_MS : -1;
    pollfd input{handle, POLLIN, 0};
    for (;;) {
        int ready = ::poll(&input, 1, step_ms);
        if (ready > 0 || (ready < 0 && errno != EINTR)) return true;
        if (ready == 0 && file_state.stop_input_wait(file_state.stop_input_context)) return false;
    }
}

} // namespace

void hold_standard_descriptors() {
    for (int standard = STDIN_FILENO; standard <= STDERR_FILENO; ++standard) {
        if (::fcntl(standard, F_GETFD) >= 0 || errno != EBADF) continue;
        int stand_in = ::open("/dev/null", standard == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (stand_in >= 0 && stand_in != standard) {
            ::dup2(stand_in, standard);
            ::close(stand_in);
        }
    }
}

int open_standard_input() {
    file_state.last_file_name.assign(1, '-');
    int failure = fault_seams.open_errno;
    fault_seams.open_errno = 0;
    int fd = failure != 0 ? -1 : ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        if (failure == 0) failure = errno;
        file_state.last_error = error_number_from_errno(failure);
        file_state.last_errno = failure;
    }
    return fd;
}

void wait_for_input(int handle) {
    struct stat info {};
    if (handle < 0 || ::fstat(handle, &info) != 0 || !S_ISFIFO(info.st_mode)) return;
    // A FIFO opened before its writer reads as ended until one comes: poll
    // tells of bytes, or of an end, only once a writer has been there.
    poll_for_bytes(handle);
}

bool wait_for_bytes(int handle) {
    if (file_state.stop_input_wait == nullptr || poll_for_bytes(handle)) return true;
    errno = ECANCELED;
    return false;
}
