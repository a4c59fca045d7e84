// Help mode: the built-in screen for the display chosen at start-up, drawn
// until a key is pressed.
#include "driver/help_mode.h"

#include "driver/linux_options.h"
#include "driver/saved_screen.h"
#include "formats/display/display_file.h"
#include "pc/pc_text.h"
#include "platform/platform.h"

#include <string>
#include <vector>

namespace {

constexpr uint8_t HELP_TEXT_ATTRIBUTE = BRIGHT_WHITE_ATTRIBUTE;

} // namespace

// Draws the built-in screen, waits for a key, puts the user's screen back and
// ends with exit code 1.
void show_help_screen(BuiltInScreen screen, bool colour_flag) {
    set_cursor_shape(CURSOR_HIDDEN);
    set_text_attribute(HELP_TEXT_ATTRIBUTE);
    clear_screen();
    std::vector<uint8_t> image = take_plain_help_image(screen);
    render_display_records(screen_view(), image.data(), static_cast<int32_t>(image.size()),
                           colour_flag);
    while (!key_available()) {
    }
    read_key();
    restore_screen();
    exit_process(1);
}

// Puts the user's screen back, writes the usage on standard error and ends
// with exit code 1.
void show_usage_for_help() {
    restore_screen();
    send_messages_to_standard_error();
    // The usage is a text of the program's own, not a name: it goes out as
    // it stands, its line ends and all.
    std::string usage = usage_text();
    usage.pop_back();
    print_line(usage.c_str());
    exit_process(1);
}
