// The built-in help screens: the stored images, unscrambled when help mode
// shows one.
#include "formats/display/help_screen.h"

#include "formats/display/help_images.h"

std::vector<uint8_t> take_plain_help_image(BuiltInScreen screen) {
    bool monochrome = screen == BuiltInScreen::MONOCHROME;
    const uint8_t* stored = monochrome ? built_in_screens + colour_screen_bytes : built_in_screens;
    uint16_t length = monochrome ? monochrome_screen_bytes : colour_screen_bytes;
    std::vector<uint8_t> image(stored, stored + length);
    unscramble_screen(image.data(), length);
    return image;
}
