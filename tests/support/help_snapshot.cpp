// Help screens drawn for a look at them, by help mode itself on a prepared
// emulated machine.
#include "support/help_snapshot.h"

#include "driver/help_mode.h"
#include "driver/startup.h"
#include "pc/machine.h"
#include "support/test_machine.h"

namespace {

constexpr uint16_t COLOUR_EQUIPMENT = 0x0020;
constexpr uint16_t MONOCHROME_EQUIPMENT = 0x0030; // bits 5-4 both set

} // namespace

// Runs help mode for one kind of display and keeps its picture on the screen.
int draw_help_screen_for_display(bool monochrome) {
    MachineSetup setup;
    setup.equipment_word = monochrome ? MONOCHROME_EQUIPMENT : COLOUR_EQUIPMENT;
    prepare_test_machine(setup); // no saved screen: the picture stays when help mode ends
    StartupValues values = choose_display(setup.equipment_word);
    select_screen_segment(values.screen_segment);
    return catch_exit_code(
        [values] { show_help_screen(values.built_in_screen, values.colour_display); });
}
