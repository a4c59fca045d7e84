// Fuzz target: an ArtWorx file's header checked against the file and its image decoded.
#include "fuzz_runs.h"
#include "fuzz_target.h"

VORTANEX_FUZZ_TARGET(fuzz::run_artworx)
