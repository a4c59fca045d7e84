// The ends of a run: each failure value in the program's own words, on the
// user's screen put back (or over the picture), with its line for standard
// error.
#include "driver/run_ends.h"

#include "driver/file_guards.h"
#include "driver/saved_screen.h"
#include "driver/source_formats.h"
#include "driver/sources.h"
#include "driver/targets.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>

namespace {

// Whether a failure concerns a display file (the loader's own words).
bool concerns_display_file(const Failure& failure) {
    return failure.source_format != nullptr &&
           failure.source_format->kind == SourceKind::DISPLAY_FILE;
}

// Prints a failure's message on the saved screen put back, as a line.
void print_over_users_screen(const char* message) {
    restore_screen();
    print_line(message);
}

// Prints a source's failure.
void print_source_failure(const Failure& failure) {
    switch (failure.kind) {
    case FailureKind::NOT_OPENED:
        if (concerns_display_file(failure)) {
            restore_screen();
            print_format("\nWOOF!  Can't open that puppy!");
            return;
        }
        // A failed open of no condition that is reported has no file to
        // read: it ends as when its buffer cannot be had.
        if (tell_open_error(failure.error_number)) return;
        print_over_users_screen("\nVORTANEX was unable to allocate memory!");
        return;
    case FailureKind::NO_BUFFER:
        print_over_users_screen(concerns_display_file(failure)
                                    ? "\nVORTANEX reports a memory allocation error!"
                                    : "\nVORTANEX was unable to allocate memory!");
        return;
    case FailureKind::TOO_LARGE:
        print_over_users_screen("\nVORTANEX reports your file is too large!");
        return;
    case FailureKind::NOT_A_DISPLAY_FILE:
        print_over_users_screen("\n This is NOT a valid Pelvaro v1.0 display file!");
        return;
    case FailureKind::DISPLAY_TOO_LONG:
        print_over_users_screen("\nUnknown Pelvaro format!");
        return;
    case FailureKind::BROKEN_ART:
        print_over_users_screen(failure.source_format->broken);
        return;
    case FailureKind::PACK_UNREAD:
    case FailureKind::FOREIGN_SOURCE:
        // The PC read no packs, and no sources of foreign kinds: their lines
        // on standard error say what and why.
        restore_screen();
        return;
    case FailureKind::SCREEN_UNKNOWN:
        // A blank picture is never passed off as the user's screen.
        print_over_users_screen("\nVORTANEX cannot read the screen of this terminal!");
        return;
    default:
        return;
    }
}

// Prints a target's failure.
void print_target_failure(const Failure& failure) {
    const char* name = failure.name.c_str();
    switch (failure.kind) {
    case FailureKind::NOT_CREATED:
        if (failure.target_format->create_failure == CreateFailureMessage::TEXT_FILE) {
            // The picture stays on the screen, and the messages are printed over it.
            set_cursor_shape(CURSOR_NORMAL);
            print_format("\n\nERROR opening outputfile %s...\n", name);
            print_line("\nVORTANEX terminated.\n");
        } else {
            restore_screen();
            print_format("\nUnable to open output file %s!", name);
        }
        return;
    case FailureKind::NOT_WRITTEN:
        restore_screen();
        print_format("\nVORTANEX was unable to write output file %s!\n", name);
        return;
    case FailureKind::OUTPUT_LOST:
        // Standard output did not take the picture: there is nowhere to say so
        // but standard error.
        restore_screen();
        return;
    default:
        return;
    }
}

} // namespace

void tell_failure(const Failure& failure) {
    if (failure.target_format != nullptr)
        print_target_failure(failure);
    else
        print_source_failure(failure);
    report_failure(failure.name.c_str(), failure.reason.c_str());
}

void end_with_failure(const Failure& failure) {
    tell_failure(failure);
    exit_process(1);
}

void tell_screen_part(const char* source, const Picture& picture, const char* holder, size_t rows) {
    ScreenView screen = screen_view();
    if (!picture.own_size) return;
    if (picture.columns <= screen.columns && picture.rows <= screen.rows) return;
    char text[128];
    std::snprintf(text, sizeof text, "the picture is %zu x %zu; %s its top-left %zu x %zu",
                  picture.columns, picture.rows, holder, std::min(screen.columns, picture.columns),
                  std::min(rows, picture.rows));
    report_failure(source, text);
}
