// Guards against forbidden file names, and reports of failed opens.
#pragma once

// Why a name is refused that carries the extension of a program, library,
// overlay or archive.
constexpr char FORBIDDEN_NAME_REASON[] =
    "refused: the name of a program, library, overlay or archive";

// Upper-cases a command-line name in place; ends the process when it carries
// the extension of a program, library, overlay or archive.
void guard_file_name(char* name);
// Whether a name (in any letter case) carries the extension of a program,
// library, overlay or archive.
bool names_forbidden_file(const char* name);
// Reports the failed open that came just before, by the last error number,
// and ends the process; returns when there is nothing to report.
void report_open_error();
