// The running-key scrambling of the built-in screens. It is its own inverse:
// the build scrambles the plain images with it, help mode unscrambles them.
#include "formats/display/help_images.h"
#include "formats/display/help_screen.h"

// XORs every byte with a running key that starts at its start value and
// advances by its step after each byte.
void unscramble_screen(uint8_t* image, uint16_t length) {
    uint8_t key = SCRAMBLE_START_KEY;
    for (uint16_t i = 0; i < length; ++i) {
        image[i] ^= key;
        key = static_cast<uint8_t>(key + SCRAMBLE_KEY_STEP);
    }
}
