// The screen loaded from and written to the PC's own files through the
// source and target tables, a failure ending the run.
#include "support/screen_files.h"

#include "driver/run_ends.h"
#include "driver/source_formats.h"
#include "driver/sources.h"
#include "driver/targets.h"
#include "pc/pc.h"

#include <string>

namespace {

// Writes the screen in a form; ends the run when it cannot.
void write_screen(const char* form, const char* name, size_t line_count) {
    Picture picture;
    picture.screen = screen_view();
    TargetOptions options;
    options.line_count = line_count;
    std::string note;
    Failure failure = write_target(*find_target_format(form), name, picture, options, note);
    if (failure) end_with_failure(failure);
}

} // namespace

void load_display_file(const char* name, bool colour_flag) {
    SourceRules rules;
    rules.from = find_source_format("pvx");
    rules.display_colour_flag = colour_flag;
    rules.keeps_drawing = false;
    SourceRead read;
    Picture picture;
    Failure failure = open_and_read_source(name, rules, read);
    if (!failure) failure = take_source(read, rules, picture);
    if (failure) end_with_failure(failure);
    draw_source(read, 0, read.length, rules, picture);
}

void write_display_file(const char* name) {
    write_screen("pvx", name, screen_view().rows);
}

void write_color_text(const char* name, uint8_t line_count) {
    write_screen("txt", name, line_count);
}
