// Guards against forbidden file names, and reports of failed opens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Why a name is refused that carries the extension of a program, library,
// overlay or archive.
constexpr char FORBIDDEN_NAME_REASON[] =
    "refused: the name of a program, library, overlay or archive";

// Why a conversion is refused whose target is its source.
constexpr char TARGET_IS_SOURCE_REASON[] = "refused: the target is the source itself";

// Upper-cases a command-line name in place; ends the process when it carries
// the extension of a program, library, overlay or archive.
void guard_file_name(char* name);
// Whether a name (in any letter case) carries the extension of a program,
// library, overlay or archive.
bool names_forbidden_file(const char* name);
// True when a conversion's target (upper-cased, as is its source) would
// overwrite its source: the same name, or the very file the source names (a
// link, or another path to it). The keyword SCREEN names no file that is
// read, and "-" (standard input or output) none at all.
bool target_overwrites_source(const char* source, const char* target);
// Tells a failed open by its last error number, when it is a condition that
// is reported: the saved screen put back and the message printed; false,
// with nothing done, for any other number.
bool tell_open_error(int16_t error_number);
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
