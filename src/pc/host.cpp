// Small helpers of the Linux host under the emulated machine.
#include "pc/host.h"

#include <cerrno>
#include <unistd.h>

bool write_all_bytes(int fd, const char* bytes, size_t n) {
    while (n > 0) {
        ssize_t done = ::write(fd, bytes, n);
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += done;
        n -= static_cast<size_t>(done);
    }
    return true;
}
