// Conversion mode: the source is drawn on the screen (a display file, the
// screen as it was, colour-code text or ANSI text), then the screen is
// written out in the form its name asks for, and held.
#include "driver/conversion_mode.h"

#include "driver/saved_screen.h"
#include "driver/sources.h"
#include "driver/targets.h"
#include "platform/platform.h"

namespace {

constexpr unsigned HOLD_SECONDS = 2;

} // namespace

uint8_t choose_line_count(const char* count_argument, uint8_t rows) {
    if (count_argument == nullptr) return rows;
    auto count = static_cast<uint8_t>(decimal_to_long(count_argument)); // its low eight bits
    if (count == 0 || count > rows) return rows;
    return count;
}

// Draws the source, writes the target, holds the picture and ends the process.
// Both names are upper case already: start-up's guard_file_name made them so.
void run_conversion(int argc, char** argv, bool colour_display, const char* target_form) {
    const char* source = argv[1];
    const char* target = argv[2];
    draw_conversion_source(source, colour_display);
    TargetOptions options;
    options.line_count =
        choose_line_count(argc > 3 ? argv[3] : nullptr, get_screen_geometry().rows);
    options.colour_flag = colour_display;
    const TargetFormat* format = target_form != nullptr ? find_target_format(target_form) : nullptr;
    write_target(format != nullptr ? *format : choose_target_format(target), target, screen_view(),
                 options);

    sleep_seconds(HOLD_SECONDS);
    restore_screen();
    exit_process(0);
}
