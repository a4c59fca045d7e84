// Conversion mode (stand-in until the mode is built): ends as after the hold.
#include "driver/conversion_mode.h"

#include "driver/saved_screen.h"
#include "platform/platform.h"

void run_conversion(int /*argc*/, char** /*argv*/) {
    restore_screen();
    exit_process(0);
}
