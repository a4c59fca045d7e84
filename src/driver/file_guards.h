// Guards against forbidden file names, and reports of failed opens.
#pragma once

// Upper-cases a command-line name in place; ends the process when it carries
// the extension of a program, library, overlay or archive.
void guard_file_name(char* name);
// Reports the failed open that came just before, by the last error number,
// and ends the process; returns when there is nothing to report.
void report_open_error();
