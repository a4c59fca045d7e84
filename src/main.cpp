// The vortanex command.
#include "driver/print_mode.h"
#include "driver/startup.h"
#include "platform/machine.h"

int main(int argc, char** argv) {
    // Print mode never opens the terminal: its output is the same anywhere.
    if (asks_for_print(argc, argv))
        reset_machine();
    else
        start_platform();
    run_vortanex(argc, argv);
}
