// Inputs that are not opened by their name: standard input as a source, and
// the wait for the first bytes of a pipe or FIFO.
#include "pc/machine.h"
#include "pc/pc.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

int open_standard_input() {
    machine.last_file_name.assign(1, '-');
    int failure = fault_seams.open_errno;
    fault_seams.open_errno = 0;
    int fd = failure != 0 ? -1 : ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        if (failure == 0) failure = errno;
        machine.last_error = error_number_from_errno(failure);
        machine.last_errno = failure;
    }
    return fd;
}

void wait_for_input(int handle) {
    struct stat info {};
    if (handle < 0 || ::fstat(handle, &info) != 0 || !S_ISFIFO(info.st_mode)) return;
    // A FIFO opened before its writer reads as ended until one comes: poll
    // tells of bytes, or of an end, only once a writer has been there.
    pollfd input{handle, POLLIN, 0};
    while (::poll(&input, 1, -1) < 0 && errno == EINTR) {
    }
}
