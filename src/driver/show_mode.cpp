// Show mode: one file drawn on the screen, its kind judged by its bytes (a
// display file when it begins with the display header, ANSI art, binary
// text by its name, XBin, colour-code text otherwise), until a key.
#include "driver/show_mode.h"

#include "driver/conversion_mode.h"
#include "driver/file_guards.h"
#include "driver/run_ends.h"
#include "driver/saved_screen.h"
#include "driver/sources.h"
#include "files/files.h"
#include "pc/pc_text.h"
#include "platform/platform.h"

namespace {

// Ends the run when the file could not be read: a failed open of a reported
// condition with its report; the PC's kinds in show mode's own words; art
// decoded at its own size in a conversion's words.
[[noreturn]] void end_show(const Failure& failure) {
    if (failure.kind == FailureKind::NOT_OPENED && tell_open_error(failure.error_number)) {
        report_failure(failure.name.c_str(), failure.reason.c_str());
        exit_process(1);
    }
    bool pc_kind = failure.source_format == nullptr || failure.source_format->pc_kind;
    if (pc_kind &&
        (failure.kind == FailureKind::NOT_OPENED || failure.kind == FailureKind::NO_BUFFER)) {
        // An open that failed without a reported condition has nothing to
        // read: it ends as when no buffer is had, rather than drawing an
        // unread buffer.
        restore_screen();
        print_format("\nVORTANEX reports error allocating memory!");
        report_failure(failure.name.c_str(), failure.reason.c_str());
        exit_process(1);
    }
    end_with_failure(failure);
}

} // namespace

// Draws the file open on handle, waits for a key and ends the process.
void show_file(int handle, bool colour_flag, const CommandLine& line) {
    set_cursor_shape(CURSOR_HIDDEN);
    clear_screen();
    // Judged by its bytes, taken whole as the file image (its length modulo
    // 65,536), drawn in the flag's colours on a black screen; a text that is
    // not ANSI art is colour-code text.
    SourceRules rules = choose_conversion_rules(line, colour_flag);
    rules.display_names = false;
    rules.display_headers = true;
    rules.file_image = true;
    rules.other_texts = SourceKind::COLOUR_CODE_TEXT;
    rules.text_colour_flag = colour_flag;
    rules.art_colour_flag = colour_flag;
    rules.on_black = true;
    rules.keeps_drawing = false;
    rules.own_sizes = false; // the PC's text mode, whatever the art's size
    Picture picture;
    {
        SourceRead read;
        Failure failure = read_source(handle, last_file_name(), rules, read);
        if (!failure) failure = take_source(read, rules, picture);
        if (failure) end_show(failure);
        // ANSI art is drawn whole before any of it is shown: in monochrome
        // its cells then get attribute 7.
        bool ansi = read.format->kind == SourceKind::ANSI_TEXT;
        if (ansi) hold_display(true);
        draw_source(read, 0, read.length, rules, picture);
        if (ansi) hold_display(false);
    }
    tell_screen_part(last_file_name(), picture, "the screen shows", screen_view().rows);

    while (!key_available()) {
    }
    read_key();
    restore_screen();
    exit_process(0);
}
