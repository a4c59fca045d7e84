// Fuzz target: an XBin's header checked against the file and its image
// decoded, against a plain decoder of the runs.
#include "fuzz_runs.h"
#include "fuzz_target.h"

VORTANEX_FUZZ_TARGET(fuzz::run_xbin)
