// Show mode (stand-in until the mode is built): ends as after the key.
#include "driver/show_mode.h"

#include "driver/saved_screen.h"
#include "platform/platform.h"

void show_file(int handle, bool /*colour_flag*/) {
    close_file(handle);
    while (!key_available()) {
    }
    read_key();
    restore_screen();
    exit_process(0);
}
