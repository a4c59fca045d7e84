// Fuzz target: a console of its own on a screen of any size, with its wrap
// at once or deferred, its rows kept and its colours of 24 bits.
#include "fuzz_runs.h"
#include "fuzz_target.h"

VORTANEX_FUZZ_TARGET(fuzz::run_own_console)
