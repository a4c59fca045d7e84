// Conversion mode: the source is drawn on the screen (a display file, the
// screen as it was, colour-code text or ANSI text), then the screen is
// written out as a PNG image, a display file or colour-code text, and held.
#include "driver/conversion_mode.h"

#include "colortext/color_text.h"
#include "colortext/color_text_writer.h"
#include "display/display_file.h"
#include "driver/file_guards.h"
#include "driver/saved_screen.h"
#include "driver/startup.h"
#include "pc/pc_text.h"
#include "picture/png_image.h"
#include "platform/platform.h"

#include <cstring>

namespace {

constexpr unsigned HOLD_SECONDS = 2;

constexpr int64_t LARGEST_TEXT_SOURCE = 65535; // its buffer, a byte longer, must fit 16 bits

// Ends the run when a text source's buffer cannot be had.
[[noreturn]] void fail_conversion_memory(const char* source, const char* reason) {
    restore_screen();
    print_line("\nVORTANEX was unable to allocate memory!");
    report_failure(source, reason);
    exit_process(1);
}

// Ends the run when the source is the screen and the terminal's screen
// cannot be read: a blank picture is never passed off as the user's screen.
[[noreturn]] void refuse_unreadable_screen(const char* source) {
    restore_screen();
    print_line("\nVORTANEX cannot read the screen of this terminal!");
    report_failure(source, "this terminal's screen cannot be read");
    exit_process(1);
}

// True when the text, up to its first zero byte, holds ESC followed by [.
bool holds_escape_sequence(const uint8_t* text) {
    for (const uint8_t* p = text; p[0] != 0; ++p)
        if (p[0] == ESCAPE && p[1] == '[') return true;
    return false;
}

// Draws a text source: colour-code text when it begins with @ and holds no
// ESC [, otherwise ANSI text, which the console draws.
void draw_text_source(const char* source) {
    clear_screen();
    int handle = open_read_binary(source);
    report_open_error();
    // A failure that is not reported.
    if (handle < 0) fail_conversion_memory(source, last_failure_reason());

    int64_t length = file_length(handle);
    if (length > LARGEST_TEXT_SOURCE) {
        restore_screen();
        close_file(handle);
        print_line("\nVORTANEX reports your file is too large!");
        report_failure(source, "too large: a text source is shorter than 65,536 bytes");
        exit_process(1);
    }
    if (length < 0) fail_conversion_memory(source, last_failure_reason());
    // The buffer size is 16 bits: a file of 65,535 bytes cannot be given one.
    if (length == LARGEST_TEXT_SOURCE)
        fail_conversion_memory(source, "too large: a text source is shorter than 65,535 bytes");
    auto size = static_cast<uint16_t>(length + 1);
    auto* text = static_cast<uint8_t*>(allocate_block(size));
    if (text == nullptr) fail_conversion_memory(source, "out of memory");
    std::memset(text, 0, size);
    // The file's last byte is never read; only bytes really read are drawn.
    if (length > 1) {
        int32_t got = read_file(handle, text, static_cast<uint32_t>(length - 1));
        if (got < 0) got = 0;
        if (got < length - 1) length = got + 1;
    }
    close_file(handle);

    if (text[0] == '@' && !holds_escape_sequence(text))
        render_color_text(text, true, static_cast<int32_t>(length - 2), size);
    else
        write_console(reinterpret_cast<const char*>(text),
                      std::strlen(reinterpret_cast<const char*>(text)));
    free_block(text);
}

} // namespace

uint8_t choose_line_count(const char* count_argument, uint8_t rows) {
    if (count_argument == nullptr) return rows;
    auto count = static_cast<uint8_t>(decimal_to_long(count_argument)); // its low eight bits
    if (count == 0 || count > rows) return rows;
    return count;
}

void draw_conversion_source(const char* source) {
    set_cursor_shape(CURSOR_HIDDEN);
    set_text_attribute(BRIGHT_WHITE_ATTRIBUTE);
    if (std::strstr(source, ".PVX") != nullptr)
        load_display_file(source, startup_values.colour_display);
    else if (!equal_ignoring_case(source, "SCREEN"))
        draw_text_source(source);
    else if (!start_screen_known())
        refuse_unreadable_screen(source);
}

// Draws the source, writes the target, holds the picture and ends the process.
// Both names are upper case already: start-up's guard_file_name made them so.
void run_conversion(int argc, char** argv) {
    const char* source = argv[1];
    const char* target = argv[2];
    draw_conversion_source(source);
    // A target whose name ends in .PNG gets an image, one that contains .PVX a
    // display file (of a display-file source too, so that the program can read
    // back what it wrote), any other colour-code text.
    if (names_png_target(target)) {
        ScreenGeometry geometry = get_screen_geometry();
        write_png_file(target, choose_line_count(argc > 3 ? argv[3] : nullptr, geometry.rows),
                       startup_values.colour_display);
    } else if (std::strstr(target, ".PVX") == nullptr) {
        ScreenGeometry geometry = get_screen_geometry();
        write_color_text(target, choose_line_count(argc > 3 ? argv[3] : nullptr, geometry.rows));
    } else {
        write_display_file(target);
    }

    sleep_seconds(HOLD_SECONDS);
    restore_screen();
    exit_process(0);
}
