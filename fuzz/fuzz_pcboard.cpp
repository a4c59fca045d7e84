// Fuzz target: a PCBoard text drawn on its canvas (of the first byte's width), every cell stored.
#include "fuzz_runs.h"
#include "fuzz_target.h"

VORTANEX_FUZZ_TARGET(fuzz::run_pcboard)
