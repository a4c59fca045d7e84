// Fuzz target: a whole conversion run of the program on the emulated machine.
#include "fuzz_runs.h"
#include "fuzz_target.h"

// Works in a scratch folder of its own, rewritten for every input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enter_scratch_folder();
    return 0;
}

VORTANEX_FUZZ_TARGET(fuzz::run_conversion_case)
