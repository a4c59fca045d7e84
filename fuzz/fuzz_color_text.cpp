// Fuzz target: render_color_text on any text, in both buffer layouts.
#include "fuzz_runs.h"
#include "fuzz_target.h"

VORTANEX_FUZZ_TARGET(fuzz::run_color_text)
