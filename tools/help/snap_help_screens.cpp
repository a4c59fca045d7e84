// vortanex_help_snapshot FOLDER
//
// Draws both built-in help screens the way help mode draws them, on the
// emulated screen, and writes each drawn screen as a display file:
// FOLDER/HELPCOL.PVX (colour display) and FOLDER/HELPMONO.PVX (monochrome
// display). A display file can then be turned into a picture to look at.
#include "driver/run_ends.h"
#include "driver/targets.h"
#include "formats/display/display_file.h"
#include "pc/machine.h"
#include "support/help_snapshot.h"
#include "support/screen_files.h"
#include "support/test_machine.h"

#include <cstdio>
#include <string>

namespace {

// Draws one help screen and writes the screen to path; false on failure.
bool snap_help_screen(bool monochrome, const std::string& path) {
    draw_help_screen_for_display(monochrome);
    if (catch_exit_code([&] { write_display_file(path.c_str()); }) != -1) {
        std::fprintf(stderr, "vortanex_help_snapshot:%s\n", test_run.console_output.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

} // namespace

// Writes both help screens into the folder named on the command line.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vortanex_help_snapshot FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    bool good = snap_help_screen(false, folder + "/HELPCOL.PVX");
    good = snap_help_screen(true, folder + "/HELPMONO.PVX") && good;
    return good ? 0 : 1;
}
