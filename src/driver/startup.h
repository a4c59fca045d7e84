// Program entry: start-up checks, the command line and the choice of run mode.
#pragma once

#include "driver/linux_options.h"
#include "formats/display/help_screen.h"

#include <cstdint>

// The values that start-up finds and hands to the mode it runs.
struct StartupValues {
    uint16_t screen_segment = 0xB800;
    bool colour_display = true;
    BuiltInScreen built_in_screen = BuiltInScreen::COLOUR;
};

// The display that an equipment word reports: monochrome only when both of
// its bits 5-4 are set.
StartupValues choose_display(uint16_t equipment_word);
// Runs the program on a command line read by read_command_line; it ends the
// process and never returns.
[[noreturn]] void run_command_line(const CommandLine& line);
