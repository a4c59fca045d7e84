// Fuzz target: the console's ANSI driver on any output, split into two writes.
#include "fuzz_runs.h"
#include "fuzz_target.h"

VORTANEX_FUZZ_TARGET(fuzz::run_ansi_console)
