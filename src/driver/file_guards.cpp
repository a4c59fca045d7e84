// File guards: forbidden names refused at start-up, files of kinds that no
// form reads told by their first bytes, and failed opens reported by cause.
#include "driver/file_guards.h"

#include "driver/saved_screen.h"
#include "driver/source_formats.h"
#include "files/files.h"
#include "pc/pc.h"
#include "platform/platform.h"
#include "text/cp437.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Extensions of programs, libraries, overlays and archives, in test order.
constexpr const char* FORBIDDEN_EXTENSIONS[] = {".COM", ".EXE", ".ZIP", ".ARJ", ".LZH",
                                                ".SDN", ".DLL", ".OVR", ".OVL"};

// Whether the last part of a path (after its last '/') has an extension: a
// part that follows a dot and runs to the next dot or to its end.
bool has_extension(const char* name, const char* extension) {
    const char* last_part = std::strrchr(name, '/');
    size_t length = std::strlen(extension);
    for (const char* at = std::strstr(last_part != nullptr ? last_part : name, extension);
         at != nullptr; at = std::strstr(at + 1, extension))
        if (at[length] == '\0' || at[length] == '.') return true;
    return false;
}

// The first bytes of the files of a foreign kind: a signature at an offset,
// and where it alone would be too short to tell, a second one.
struct Signature {
    size_t at;
    std::string_view bytes;
    const char* kind;
    size_t second_at = 0;
    std::string_view second = {};
};

using namespace std::string_view_literals;

// The signatures in test order: a container's own kinds before the
// container. None is as short as two bytes: binary text begins with any
// character and attribute.
constexpr Signature FOREIGN_SIGNATURES[] = {
    {0, "\x89PNG\r\n\x1A\n"sv, "a PNG image"},
    {0, "\xFF\xD8\xFF"sv, "a JPEG image"},
    {0, "GIF87a"sv, "a GIF image"},
    {0, "GIF89a"sv, "a GIF image"},
    {0, "BM"sv, "a BMP image", 6, "\0\0\0\0"sv},
    {0, "RIFF"sv, "a WebP image", 8, "WEBP"sv},
    {0, "RIFF"sv, "a WAV sound", 8, "WAVE"sv},
    {0, "RIFF"sv, "an AVI video", 8, "AVI "sv},
    {0, "II*\0"sv, "a TIFF image"},
    {0, "MM\0*"sv, "a TIFF image"},
    {0, "\0\0\0\x0CJXL \r\n\x87\n"sv, "a JPEG-XL image"},
    {4, "ftypavif"sv, "an AVIF image"},
    {4, "ftypavis"sv, "an AVIF image"},
    {4, "ftypheic"sv, "a HEIC image"},
    {4, "ftypheix"sv, "a HEIC image"},
    {4, "ftypmif1"sv, "a HEIC image"},
    {4, "ftyp"sv, "an MP4 or QuickTime video"},
    {0, "\x1A\x45\xDF\xA3"sv, "a Matroska or WebM video"},
    {0, "OggS"sv, "an Ogg sound or video"},
    {0, "fLaC"sv, "a FLAC sound"},
    {0, "ID3\x02"sv, "an MP3 sound"},
    {0, "ID3\x03"sv, "an MP3 sound"},
    {0, "ID3\x04"sv, "an MP3 sound"},
    {0, "%PDF-"sv, "a PDF document"},
    {0, "%!PS"sv, "a PostScript document"},
    {0, "PK\x03\x04"sv, "a ZIP archive"},
    {0, "PK\x05\x06"sv, "a ZIP archive"},
    {0, "PK\x07\x08"sv, "a ZIP archive"},
    {0, "\x1F\x8B\x08"sv, "a gzip archive"},
    {0, "BZh"sv, "a bzip2 archive", 4, "1AY&SY"sv},
    {0,
     "\xFD"
     "7zXZ\0"sv,
     "an xz archive"},
    {0, "\x28\xB5\x2F\xFD"sv, "a zstd archive"},
    {0, "7z\xBC\xAF\x27\x1C"sv, "a 7-Zip archive"},
    {0, "Rar!\x1A\x07"sv, "a RAR archive"},
    {0, "MSCF\0\0\0\0"sv, "a cabinet archive"},
    {2, "-lh"sv, "an LZH archive", 6, "-"sv},
    {257, "ustar"sv, "a tar archive"},
    {0,
     "\x7F"
     "ELF"sv,
     "a program (ELF)"},
};

// Whether the bytes hold a text at an offset.
bool holds_at(std::string_view bytes, size_t at, std::string_view text) {
    return bytes.size() >= at + text.size() && bytes.substr(at, text.size()) == text;
}

} // namespace

// Upper-cases a name in place and refuses it when it carries a forbidden extension.
void guard_file_name(char* name) {
    upper_case_in_place(name);
    if (names_forbidden_file(name)) {
        print_format("\nVORTANEX refuses to use, create, or mess with \"%s\"!\n", name);
        report_failure(name, FORBIDDEN_NAME_REASON);
        exit_process(1);
    }
}

bool names_forbidden_file(const char* name) {
    std::string upper = name;
    upper_case_in_place(upper.data());
    for (const char* extension : FORBIDDEN_EXTENSIONS)
        if (has_extension(upper.c_str(), extension)) return true;
    return false;
}

bool target_overwrites_source(const char* source, const char* target) {
    if (names_standard_stream(source) || names_standard_stream(target)) return false;
    if (equal_ignoring_case(source, target)) return true;
    if (std::strlen(target) <= 2 || equal_ignoring_case(source, "SCREEN")) return false;
    return names_same_file(source, target);
}

// Tells the failed open of a known condition: the saved screen put back, the
// message; false, with nothing told, for any other error number.
bool tell_open_error(int16_t error_number) {
    switch (error_number) {
    case ERROR_NO_SUCH_FILE:
        restore_screen();
        print_line("\nVORTANEX was unable to open the input file!");
        return true;
    case ERROR_TOO_MANY_OPEN_FILES:
        restore_screen();
        print_line("\nVORTANEX reports too many files are open!");
        print_line("Close open files or increase files in CONFIG.SYS!");
        return true;
    case ERROR_PERMISSION_DENIED:
        restore_screen();
        print_line("VORTANEX reports permission denied!");
        return true;
    case ERROR_UNCLASSIFIED:
        restore_screen();
        print_line("\nVORTANEX reports the dreaded UNKNOWN ERROR!");
        return true;
    case ERROR_NO_SUCH_DEVICE:
        restore_screen();
        print_line("\nVORTANEX reports invalid drive specified!");
        return true;
    default:
        return false;
    }
}

// Reports the open that came just before when it failed with a known condition.
void report_open_error() {
    if (!tell_open_error(last_error_number())) return;
    report_failure(last_file_name(), last_failure_reason());
    exit_process(1);
}

bool begins_with_markup_tag(std::string_view text, std::string_view tag) {
    size_t at = text.find_first_not_of(
        " \t\r\n",
        measure_byte_order_mark(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    if (at == std::string_view::npos || text.size() - at < tag.size()) return false;
    return std::equal(
        tag.begin(), tag.end(), text.begin() + static_cast<std::ptrdiff_t>(at), [](char a, char b) {
            return fold_letter(static_cast<uint8_t>(a)) == fold_letter(static_cast<uint8_t>(b));
        });
}

const char* find_foreign_kind(const uint8_t* bytes, size_t n) {
    std::string_view text(reinterpret_cast<const char*>(bytes), n);
    for (const Signature& signature : FOREIGN_SIGNATURES)
        if (holds_at(text, signature.at, signature.bytes) &&
            (signature.second.empty() || holds_at(text, signature.second_at, signature.second)))
            return signature.kind;
    // An SVG image is XML, or begins with its own tag or its document type.
    bool markup = begins_with_markup_tag(text, "<?xml") || begins_with_markup_tag(text, "<svg") ||
                  begins_with_markup_tag(text, "<!DOCTYPE");
    if (markup && text.find("<svg") != std::string_view::npos) return "an SVG image";
    return nullptr;
}
