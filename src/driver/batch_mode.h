// Batch mode: many sources, each converted into a target named after it, by
// workers that share them (one for each processor, or --jobs), with a status
// line on a terminal, a summary at the end, and the line of each failure.
#pragma once

#include "driver/linux_options.h"

#include <cstddef>
#include <string>

// How far a batch is.
struct BatchProgress {
    size_t total = 0;   // files in the batch
    size_t done = 0;    // of them ended: converted, kept, refused or failed
    size_t failed = 0;  // of them refused or failed
    double seconds = 0; // since the batch began
};

// The status line of a batch: a bar, files done of the total, files a second,
// the time left at that pace, the failures so far.
std::string describe_batch_progress(const BatchProgress& progress);
// Converts each source of a batch (the command line's, then its list's) into
// its target, with the colour flag of the display, and ends the process:
// exit code 0 when every source was converted (or, with --skip-done, kept),
// 1 otherwise.
[[noreturn]] void run_batch(const CommandLine& line, bool colour_display);
