// Program entry: the start-up checks in their order, then the run mode that
// the arguments choose.
#include "driver/startup.h"

#include "driver/batch_mode.h"
#include "driver/conversion_mode.h"
#include "driver/file_guards.h"
#include "driver/help_mode.h"
#include "driver/info_mode.h"
#include "driver/print_mode.h"
#include "driver/saved_screen.h"
#include "driver/show_mode.h"
#include "driver/source_formats.h"
#include "driver/sources.h"
#include "driver/view_mode.h"
#include "files/files.h"
#include "platform/platform.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint16_t MONOCHROME_EQUIPMENT_BITS = 0x0030; // bits 5-4 both set

// Help mode: the help screen, or the usage where no terminal shows it.
[[noreturn]] void show_help(const CommandLine& line, const StartupValues& values) {
    if (line.help_as_usage) show_usage_for_help();
    show_help_screen(values.built_in_screen, values.colour_display);
}

} // namespace

StartupValues choose_display(uint16_t equipment_word) {
    StartupValues values;
    if ((equipment_word & MONOCHROME_EQUIPMENT_BITS) == MONOCHROME_EQUIPMENT_BITS) {
        values.screen_segment = MONOCHROME_SEGMENT;
        values.built_in_screen = BuiltInScreen::MONOCHROME;
    } else {
        values.screen_segment = COLOUR_SEGMENT;
        values.built_in_screen = BuiltInScreen::COLOUR;
    }
    values.colour_display = values.screen_segment == COLOUR_SEGMENT;
    return values;
}

// Start-up checks, then the run mode chosen by the arguments.
void run_command_line(const CommandLine& line) {
    // The PC's forms see the arguments that are not options.
    std::vector<char*> words = line.arguments;
    words.push_back(nullptr);
    int argc = static_cast<int>(line.arguments.size());
    char** argv = words.data();
    int arguments = argc - 1;
    // Where standard output carries the picture, it carries nothing else.
    if (writes_standard_output(line)) send_messages_to_standard_error();
    show_pc_colours(wants_pc_colours(line));

    register_exit_hook(restore_cursor_at_exit);

    DosVersion version = get_dos_version();
    if (version.major < 3) {
        print_format("\nDOS v%u.%u is NOT supported by VORTANEX!", version.major, version.minor);
        exit_process(1);
    }

    uint16_t equipment = get_equipment_word();

    ScreenGeometry geometry = get_screen_geometry();
    if (geometry.columns == 40) {
        print_line("\nVORTANEX refuses to run in 40 column\nmode!");
        exit_process(0);
    }

    StartupValues values = choose_display(equipment);
    select_screen_segment(values.screen_segment);
    // A batch converts each of its files as a conversion of its own.
    if (line.batch) run_batch(line, values.colour_display);
    // The viewer opens its files under the names as typed, each in turn.
    if (line.view) view_files(line, values.colour_display);

    // Info mode checks its own names: a pack's name is no forbidden one there.
    if (line.info) show_source_info(line);

    // Files are opened under the spelling typed; tests and messages see upper case.
    for (int i = 1; i <= 2 && i <= arguments; ++i)
        remember_typed_name(argv[i]);
    // The target as typed, for the refusal of a target that is the source in
    // another letter case (both upper-cased are one name).
    std::string typed_target = arguments >= 2 ? argv[2] : "";
    if (arguments >= 1) guard_file_name(argv[1]);
    if (arguments >= 2) guard_file_name(argv[2]);

    save_screen();

    if (line.print) run_print(argc, argv, values.colour_display, line);
    if (arguments < 2) show_help(line, values);

    if (target_overwrites_source(argv[1], argv[2])) {
        print_line("\nVORTANEX refuses to overwrite your original file!\n");
        report_typed_failure(typed_target.c_str(), TARGET_IS_SOURCE_REASON);
        exit_process(1);
    }

    if (std::strlen(argv[2]) > 2 || names_standard_stream(argv[2]))
        run_conversion(argc, argv, values.colour_display, line);
    if (equal_ignoring_case(argv[2], "/C")) show_file(open_source(argv[1]), true, line);
    if (equal_ignoring_case(argv[2], "/M")) show_file(open_source(argv[1]), false, line);
    show_help(line, values);
}
