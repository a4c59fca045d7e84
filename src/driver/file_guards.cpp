// File guards: forbidden names refused at start-up, failed opens reported by
// cause, and failed writes of an output file.
#include "driver/file_guards.h"

#include "driver/saved_screen.h"
#include "platform/platform.h"

#include <cstring>

namespace {

// Extensions of programs, libraries, overlays and archives, in test order.
constexpr const char* FORBIDDEN_EXTENSIONS[] = {".COM", ".EXE", ".ZIP", ".ARJ", ".LZH",
                                                ".SDN", ".DLL", ".OVR", ".OVL"};

} // namespace

// Upper-cases a name in place and refuses it when it carries a forbidden extension.
void guard_file_name(char* name) {
    upper_case_in_place(name);
    for (const char* extension : FORBIDDEN_EXTENSIONS) {
        if (std::strstr(name, extension) != nullptr) {
            print_format("\nVORTANEX refuses to use, create, or mess with \"%s\"!\n", name);
            report_failure(name, "refused: the name of a program, library, overlay or archive");
            exit_process(1);
        }
    }
}

// Reports the open that came just before when it failed with a known condition.
void report_open_error() {
    switch (last_error_number()) {
    case ERROR_NO_SUCH_FILE:
        restore_screen();
        print_line("\nVORTANEX was unable to open the input file!");
        break;
    case ERROR_TOO_MANY_OPEN_FILES:
        restore_screen();
        print_line("\nVORTANEX reports too many files are open!");
        print_line("Close open files or increase files in CONFIG.SYS!");
        break;
    case ERROR_PERMISSION_DENIED:
        restore_screen();
        print_line("VORTANEX reports permission denied!");
        break;
    case ERROR_UNCLASSIFIED:
        restore_screen();
        print_line("\nVORTANEX reports the dreaded UNKNOWN ERROR!");
        break;
    case ERROR_NO_SUCH_DEVICE:
        restore_screen();
        print_line("\nVORTANEX reports invalid drive specified!");
        break;
    default:
        return;
    }
    report_failure(last_file_name(), last_failure_reason());
    exit_process(1);
}

void fail_output_create(const char* name) {
    restore_screen();
    print_format("\nUnable to open output file %s!", name);
    report_failure(name, last_failure_reason());
    exit_process(1);
}

// Ends the process after an output file could not be written whole.
void fail_output_write(const char* name) {
    restore_screen();
    print_format("\nVORTANEX was unable to write output file %s!\n", name);
    report_failure(name, last_failure_reason());
    exit_process(1);
}

const char* reason_for_no_buffer(bool regular, int64_t length) {
    if (!regular) return "not a regular file: it has no length";
    if (length == 0) return "the file is empty";
    if (length % 65536 == 0) return "its length is a multiple of 65,536 bytes";
    return "out of memory";
}
