// Guards against forbidden file names, and reports of failed opens and writes.
#pragma once

#include <cstdint>

// Upper-cases a command-line name in place; ends the process when it carries
// the extension of a program, library, overlay or archive.
void guard_file_name(char* name);
// Reports the failed open that came just before, by the last error number,
// and ends the process; returns when there is nothing to report.
void report_open_error();
// Ends the process after a binary output file (a display file, an image)
// could not be created: puts the saved screen back and names the target.
[[noreturn]] void fail_output_create(const char* name);
// Ends the process after an output file could not be written whole: puts the
// saved screen back and names the target.
[[noreturn]] void fail_output_write(const char* name);
// Why an open file of this length got no buffer of (length modulo 65536)
// bytes, for the line on standard error.
const char* reason_for_no_buffer(bool regular, int64_t length);
