// Fuzz target: render_display_records on any image, in colour and monochrome.
#include "fuzz_runs.h"
#include "fuzz_target.h"

VORTANEX_FUZZ_TARGET(fuzz::run_display_records)
