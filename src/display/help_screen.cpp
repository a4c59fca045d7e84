// Help mode: the built-in screen for the display chosen at start-up, drawn
// until a key is pressed.
#include "display/help_screen.h"

#include "display/display_file.h"
#include "display/help_images.h"
#include "driver/saved_screen.h"
#include "driver/startup.h"
#include "pc/pc_text.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t HELP_TEXT_ATTRIBUTE = BRIGHT_WHITE_ATTRIBUTE;

// Which stored images have been unscrambled. Help mode ends the process, so
// a program unscrambles at most one image once; the record keeps a second
// showing in the same process (as in a test run) from scrambling it again.
struct HelpScreenState {
    bool colour_plain = false;
    bool monochrome_plain = false;
};

HelpScreenState help_state;

} // namespace

void reset_help_screens() {
    // The scrambling is its own inverse: an image shown before is stored again.
    if (help_state.colour_plain) unscramble_screen(built_in_screens, colour_screen_bytes);
    if (help_state.monochrome_plain)
        unscramble_screen(built_in_screens + colour_screen_bytes, monochrome_screen_bytes);
    help_state = HelpScreenState{};
}

// Draws the built-in screen, waits for a key, puts the user's screen back and
// ends with exit code 1.
void show_help_screen() {
    set_cursor_shape(CURSOR_HIDDEN);
    set_text_attribute(HELP_TEXT_ATTRIBUTE);
    clear_screen();

    bool monochrome = startup_values.built_in_screen == BuiltInScreen::MONOCHROME;
    uint8_t* image = monochrome ? built_in_screens + colour_screen_bytes : built_in_screens;
    uint16_t length = monochrome ? monochrome_screen_bytes : colour_screen_bytes;
    bool& plain = monochrome ? help_state.monochrome_plain : help_state.colour_plain;
    if (!plain) {
        unscramble_screen(image, length);
        plain = true;
    }
    render_display_records(image, length, startup_values.colour_display);

    while (!key_available()) {
    }
    read_key();
    restore_screen();
    exit_process(1);
}
