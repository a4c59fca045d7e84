// File guards: forbidden names refused at start-up, and failed opens reported
// by cause.
#include "driver/file_guards.h"

#include "driver/saved_screen.h"
#include "driver/source_formats.h"
#include "platform/platform.h"

#include <cstring>
#include <string>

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
