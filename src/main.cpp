// The vortanex command.
#include "driver/linux_options.h"
#include "driver/startup.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    answer_linux_options(argc, argv);
    start_platform();
    run_vortanex(argc, argv);
}
