// The vortanex command.
#include "driver/startup.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    start_platform();
    run_vortanex(argc, argv);
}
