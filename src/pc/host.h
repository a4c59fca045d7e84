// Small helpers of the Linux host under the emulated machine.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// Writes all bytes to a file descriptor, retrying after interrupts; stops at
// the first error, giving false with errno set (async-signal-safe).
bool write_all_bytes(int fd, const char* bytes, size_t n);
// Formats printf-style arguments into a string (zero bytes from %c kept).
std::string format_text(const char* format, va_list arguments);
