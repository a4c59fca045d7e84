// Fuzz target: an iCE Draw file's header and runs checked and its image decoded, each cell once.
#include "fuzz_runs.h"
#include "fuzz_target.h"

VORTANEX_FUZZ_TARGET(fuzz::run_icedraw)
