// The built-in help screens: the stored images, unscrambled when help mode
// first shows one.
#include "display/help_screen.h"

#include "display/help_images.h"

namespace {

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

const uint8_t* take_plain_help_image(BuiltInScreen screen, uint16_t& length) {
    bool monochrome = screen == BuiltInScreen::MONOCHROME;
    uint8_t* image = monochrome ? built_in_screens + colour_screen_bytes : built_in_screens;
    length = monochrome ? monochrome_screen_bytes : colour_screen_bytes;
    bool& plain = monochrome ? help_state.monochrome_plain : help_state.colour_plain;
    if (!plain) {
        unscramble_screen(image, length);
        plain = true;
    }
    return image;
}
