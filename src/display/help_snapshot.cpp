// Help screens drawn for a look at them, by help mode itself on a prepared
// emulated machine.
#include "display/help_snapshot.h"

#include "display/help_screen.h"
#include "driver/saved_screen.h"
#include "driver/startup.h"
#include "platform/machine.h"

namespace {

constexpr uint16_t COLOUR_EQUIPMENT = 0x0020;
constexpr uint16_t MONOCHROME_EQUIPMENT = 0x0030; // bits 5-4 both set

} // namespace

// Runs help mode for one kind of display and keeps its picture on the screen.
int draw_help_screen_for_display(bool monochrome) {
    if (saved_screen.copy != nullptr) free_block(saved_screen.copy);
    saved_screen = SavedScreen{}; // nothing to put back, so the picture stays
    MachineSetup setup;
    setup.equipment_word = monochrome ? MONOCHROME_EQUIPMENT : COLOUR_EQUIPMENT;
    prepare_test_machine(setup);
    startup_values = StartupValues{};
    startup_values.screen_segment = monochrome ? MONOCHROME_SEGMENT : COLOUR_SEGMENT;
    startup_values.colour_display = !monochrome;
    startup_values.built_in_screen = monochrome ? BuiltInScreen::MONOCHROME : BuiltInScreen::COLOUR;
    select_screen_segment(startup_values.screen_segment);
    try {
        show_help_screen();
    } catch (const ProcessExit& end) {
        return end.code;
    }
    return -1; // not reached: help mode ends the process
}
