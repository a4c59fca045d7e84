// The vortanex command.
#include "driver/linux_options.h"
#include "driver/print_mode.h"
#include "driver/startup.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    answer_linux_options(argc, argv);
    // Print mode never opens the terminal: its output is the same anywhere.
    if (asks_for_print(argc, argv))
        start_headless_platform();
    else
        start_platform();
    run_vortanex(argc, argv);
}
