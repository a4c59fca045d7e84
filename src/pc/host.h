// Small helpers of the Linux host under the emulated machine.
#pragma once

#include <cstddef>

// Writes all bytes to a file descriptor, retrying after interrupts; stops at
// the first error, giving false with errno set (async-signal-safe).
bool write_all_bytes(int fd, const char* bytes, size_t n);
