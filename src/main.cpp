// The vortanex command.
#include "driver/linux_options.h"
#include "driver/startup.h"
#include "files/files.h"
#include "pc/pc.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    // Before anything is opened: a closed standard descriptor's number is
    // never given to a file, a worker's channel or the terminal.
    hold_standard_descriptors();
    CommandLine line = read_command_line(argc, argv);
    // Where standard output carries the picture (or what --info tells) the
    // terminal is never opened: the output is the same anywhere. A batch
    // never takes the terminal over.
    if (writes_standard_output(line) || line.batch)
        start_headless_platform();
    else
        start_platform();
    // Without a terminal the help screen would be seen by no one.
    line.help_as_usage = !display_shown();
    run_command_line(line);
}
