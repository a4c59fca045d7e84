// Fuzz target: binary text measured and decoded, with a SAUCE record of its
// own or of the control byte's width.
#include "fuzz_runs.h"
#include "fuzz_target.h"

VORTANEX_FUZZ_TARGET(fuzz::run_binary_text)
