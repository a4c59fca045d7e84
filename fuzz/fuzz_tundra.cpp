// Fuzz target: a TundraDraw stream measured and drawn, each attribute the nearest to its colours.
#include "fuzz_runs.h"
#include "fuzz_target.h"

VORTANEX_FUZZ_TARGET(fuzz::run_tundra)
