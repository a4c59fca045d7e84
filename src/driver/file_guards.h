// Guards against forbidden file names, and reports of failed opens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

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
// What a file is by its first n bytes when they are the signature of an
// image, a sound or a video, an archive, a document or a program, none of
// which a form of this program reads: "a PNG image"; null for any other file.
const char* find_foreign_kind(const uint8_t* bytes, size_t n);
// Whether a text begins with a tag of markup, in any letter case, after a
// byte order mark and blanks: "<html".
bool begins_with_markup_tag(std::string_view text, std::string_view tag);
// Ends the run, the screen given back, for a source whose first bytes are
// those of a foreign kind (find_foreign_kind gave `kind`): a refusal named
// after the source on standard error, exit code 1.
[[noreturn]] void refuse_foreign_source(const char* name, const char* kind);
