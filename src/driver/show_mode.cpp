// Show mode: one file drawn on the screen, as a display file when it begins
// with the display header and as colour-code text otherwise, until a key.
#include "driver/show_mode.h"

#include "colortext/color_text.h"
#include "display/display_file.h"
#include "driver/file_guards.h"
#include "driver/saved_screen.h"
#include "platform/platform.h"

#include <cstring>

namespace {

// Ends the run when the file's buffer cannot be had.
[[noreturn]] void fail_show_memory(const char* reason) {
    restore_screen();
    print_format("\nVORTANEX reports error allocating memory!");
    report_failure(last_file_name(), reason);
    exit_process(1);
}

} // namespace

// Draws the file open on handle, waits for a key and ends the process.
void show_file(int handle, bool colour_flag) {
    set_cursor_shape(CURSOR_HIDDEN);
    clear_screen();
    report_open_error();
    // An open that failed without a reported condition has nothing to read:
    // it ends as when no buffer is had, rather than drawing an unread buffer.
    if (handle < 0) fail_show_memory(last_failure_reason());

    int64_t file_bytes = file_length(handle);
    auto length = static_cast<uint16_t>(file_bytes); // modulo 65536
    auto* buffer = static_cast<uint8_t*>(allocate_block(length));
    if (buffer == nullptr) {
        bool regular = is_regular_file(handle);
        close_file(handle);
        fail_show_memory(reason_for_no_buffer(regular, file_bytes));
    }
    std::memset(buffer, 0, length);
    int32_t got = read_file(handle, buffer, length);
    close_file(handle);
    // Only bytes that were really read are drawn.
    if (got < 0) got = 0;
    if (got < length) length = static_cast<uint16_t>(got);

    if (has_display_header(buffer, length)) {
        ScreenGeometry geometry = get_screen_geometry();
        fill_bytes(screen_buffer(), 0, static_cast<size_t>(geometry.rows) * geometry.columns * 2);
        render_display_records(buffer, static_cast<int16_t>(length), colour_flag);
    } else {
        render_color_text(buffer, colour_flag, length, length); // the whole text
    }
    free_block(buffer);

    while (!key_available()) {
    }
    read_key();
    restore_screen();
    exit_process(0);
}
