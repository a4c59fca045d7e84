// vortanex_help_snapshot FOLDER
//
// Draws both built-in help screens the way help mode draws them, on the
// emulated screen, and writes each drawn screen as a display file:
// FOLDER/HELPCOL.PVX (colour display) and FOLDER/HELPMONO.PVX (monochrome
// display). A display file can then be turned into a picture to look at.
#include "display/display_file.h"
#include "display/help_screen.h"
#include "driver/startup.h"
#include "platform/machine.h"
#include "platform/platform.h"

#include <cstdio>
#include <string>

namespace {

constexpr uint16_t COLOUR_EQUIPMENT = 0x0020;
constexpr uint16_t MONOCHROME_EQUIPMENT = 0x0030;

// Draws one help screen and writes the screen to path; false on failure.
bool snap_help_screen(bool monochrome, const std::string& path) {
    MachineSetup setup;
    setup.equipment_word = monochrome ? MONOCHROME_EQUIPMENT : COLOUR_EQUIPMENT;
    prepare_test_machine(setup);
    startup_values = StartupValues{};
    startup_values.screen_segment = monochrome ? MONOCHROME_SEGMENT : COLOUR_SEGMENT;
    startup_values.colour_display = !monochrome;
    startup_values.built_in_screen = monochrome ? BuiltInScreen::MONOCHROME : BuiltInScreen::COLOUR;
    select_screen_segment(startup_values.screen_segment);
    // No screen was saved, so the drawn picture stays when help mode ends.
    try {
        show_help_screen();
    } catch (const ProcessExit&) {
    }
    try {
        write_display_file(path.c_str());
    } catch (const ProcessExit&) {
        std::fprintf(stderr, "vortanex_help_snapshot:%s\n", machine.console_output.c_str());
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
