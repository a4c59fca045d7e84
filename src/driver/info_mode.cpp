// Info mode (--info): the SAUCE record of a file, for a look at who made a
// piece of art and how it asks to be shown. It runs headless, as print mode.
#include "driver/info_mode.h"

#include "art/sauce.h"
#include "driver/conversion_mode.h"
#include "driver/run_ends.h"
#include "driver/saved_screen.h"
#include "driver/sources.h"
#include "platform/platform.h"

#include <cerrno>
#include <cstring>
#include <string>

void show_source_info(const char* source, const CommandLine& line) {
    // Read as a conversion reads it, but a display file by its bytes alone:
    // its SAUCE record is at the end of the file, however long.
    SourceRules rules = choose_conversion_rules(line, true);
    rules.display_names = false;
    SourceRead read;
    Failure failure = open_and_read_source(source, rules, read);
    if (failure) end_with_failure(failure);
    std::string text = describe_sauce(read.sauce);
    restore_screen();
    if (!write_standard_output(text.data(), text.size())) {
        report_failure("standard output", std::strerror(errno));
        exit_process(1);
    }
    exit_process(0);
}
