// Small helpers of the Linux host under the emulated machine.
#include "pc/host.h"

#include <cerrno>
#include <cstdio>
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

std::string format_text(const char* format, va_list arguments) {
    char small[512];
    va_list again;
    va_copy(again, arguments);
    int length = std::vsnprintf(small, sizeof small, format, arguments);
    std::string text;
    if (length >= 0 && static_cast<size_t>(length) < sizeof small) {
        text.assign(small, static_cast<size_t>(length));
    } else if (length > 0) {
        text.assign(static_cast<size_t>(length) + 1, '\0');
        // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized): set by va_copy above
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<size_t>(length));
    }
    va_end(again);
    return text;
}
