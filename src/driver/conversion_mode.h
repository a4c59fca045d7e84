// Conversion mode: a source drawn on the screen, then captured into a target.
#pragma once

// Converts argv[1] into argv[2] (argv[3] the optional line count) and ends
// the process.
[[noreturn]] void run_conversion(int argc, char** argv);
