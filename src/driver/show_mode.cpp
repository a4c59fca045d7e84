// Show mode: one file drawn on the screen, as a display file when it begins
// with the display header and as colour-code text otherwise, until a key.
#include "driver/show_mode.h"

#include "art/sauce.h"
#include "art/xbin.h"
#include "colortext/color_text.h"
#include "display/display_file.h"
#include "driver/binary_sources.h"
#include "driver/file_guards.h"
#include "driver/saved_screen.h"
#include "driver/sources.h"
#include "pc/pc_text.h"
#include "platform/platform.h"

#include <string>
#include <vector>

namespace {

// Ends the run when the file's buffer cannot be had.
[[noreturn]] void fail_show_memory(const char* reason) {
    restore_screen();
    print_format("\nVORTANEX reports error allocating memory!");
    report_failure(last_file_name(), reason);
    exit_process(1);
}

// Whether a file shown is ANSI art: a text that conversion mode would draw
// as ANSI text and that holds the escape sequences of ANSI art.
bool is_ansi_art(const uint8_t* text, size_t n) {
    return !is_color_code_text(text, n) && holds_escape_sequence(text, n, false);
}

// Draws ANSI art through the console, as conversion mode draws ANSI text (a
// SAUCE record at its end left out); in monochrome every cell then gets
// attribute 7, before any of it is shown.
void draw_ansi_art(const SourceBytes& file, bool colour_flag) {
    auto n = static_cast<size_t>(file.read_bytes);
    SauceRecord sauce = read_sauce(file.bytes, n, n);
    hold_display(true);
    write_console(reinterpret_cast<const char*>(file.bytes), sauce.art_bytes);
    if (!colour_flag) {
        ScreenView screen = screen_view();
        for (size_t cell = 0; cell < view_cells(screen); ++cell)
            store_cell(cell, load_cell(cell).character, NORMAL_ATTRIBUTE);
    }
    hold_display(false);
}

} // namespace

// Draws the file open on handle, waits for a key and ends the process.
void show_file(int handle, bool colour_flag) {
    set_cursor_shape(CURSOR_HIDDEN);
    clear_screen();
    report_open_error();
    // An open that failed without a reported condition has nothing to read:
    // it ends as when no buffer is had, rather than drawing an unread buffer.
    // Binary text (a name that ends in .BIN) is read whole, and so is an XBin,
    // with the messages of a conversion's binary source.
    SourceBytes file;
    std::string name = last_file_name();
    bool binary_text = names_binary_text(name.c_str());
    SourceFault fault =
        read_source(handle, binary_text ? SourceRule::BINARY_SOURCE : SourceRule::WHOLE_FILE, file);
    if (fault != SourceFault::NONE && binary_text)
        refuse_unread_source(name.c_str(), fault, file.reason);
    if (fault != SourceFault::NONE) fail_show_memory(file.reason);

    auto length = static_cast<uint16_t>(file.read_bytes);
    if (binary_text || holds_xbin_id(file.bytes, length)) {
        show_binary_source(name.c_str(), file, colour_flag);
    } else if (has_display_header(file.bytes, length)) {
        fill_bytes(screen_buffer(), 0, screen_cells() * 2);
        render_display_records(screen_view(), file.bytes, static_cast<int16_t>(length),
                               colour_flag);
    } else if (is_ansi_art(file.bytes, length)) {
        draw_ansi_art(file, colour_flag);
    } else {
        // The whole text, turned into CP437 when it is UTF-8.
        std::vector<uint8_t> line_end_glyphs;
        auto text_bytes =
            static_cast<int32_t>(read_colour_code_text(file.bytes, length, line_end_glyphs));
        render_color_text(file.bytes, colour_flag, text_bytes, length, line_end_glyphs);
    }
    release_source(file);

    while (!key_available()) {
    }
    read_key();
    restore_screen();
    exit_process(0);
}
