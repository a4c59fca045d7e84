// Help mode (stand-in until the built-in screens are made).
#include "display/help_screen.h"

#include "driver/saved_screen.h"
#include "platform/platform.h"

void unscramble_screen(uint8_t* /*image*/, uint16_t /*length*/) {}

void show_help_screen() {
    set_cursor_shape(CURSOR_HIDDEN);
    set_text_attribute(15);
    clear_screen();
    while (!key_available()) {
    }
    read_key();
    restore_screen();
    exit_process(1);
}
