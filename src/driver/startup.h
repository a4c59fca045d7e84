// Program entry: start-up checks, the command line and the choice of run mode.
#pragma once

#include <cstdint>

// Which of the two built-in help screens help mode shows.
enum class BuiltInScreen { COLOUR, MONOCHROME };

// The process-wide values that start-up sets and the modes read.
struct StartupValues {
    uint16_t screen_segment = 0xB800;
    bool colour_display = true;
    BuiltInScreen built_in_screen = BuiltInScreen::COLOUR;
};

extern StartupValues startup_values;

// Runs the program on the command line (arguments after the program's name
// are argv[1] to argv[argc - 1]); it ends the process and never returns.
[[noreturn]] void run_vortanex(int argc, char** argv);
