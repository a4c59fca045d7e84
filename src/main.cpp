// The vortanex command.
#include "driver/linux_options.h"
#include "driver/startup.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    CommandLine line = read_command_line(argc, argv);
    // Print and info modes never open the terminal: their output is the same
    // anywhere.
    if (line.print || line.info)
        start_headless_platform();
    else
        start_platform();
    run_command_line(line);
}
