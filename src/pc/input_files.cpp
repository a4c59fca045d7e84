// Inputs that are not opened by their name: standard input as a source, the
// wait for the first bytes of a pipe or FIFO, and a look at the first bytes
// of a file that leaves the last error number as it was.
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

int32_t read_file_start(const char* name, void* buffer, uint32_t n) {
    int fd = ::open(host_file_name(name), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat info {};
    ssize_t got = -1;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        do {
            got = ::read(fd, buffer, n);
        } while (got < 0 && errno == EINTR);
    }
    ::close(fd);
    return static_cast<int32_t>(got);
}
