// Info mode (--info): the SAUCE record of a file, for a look at who made a
// piece of art and how it asks to be shown. It runs headless, as print mode.
#include "driver/info_mode.h"

#include "art/sauce.h"
#include "driver/saved_screen.h"
#include "driver/sources.h"
#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

void show_source_info(const char* source) {
    SourceKind kind = SourceKind::TEXT;
    SourceBytes file = read_art_source(source, kind);
    SauceRecord sauce = read_sauce(file.bytes, static_cast<size_t>(file.read_bytes),
                                   static_cast<size_t>(std::max<int64_t>(file.file_bytes, 0)));
    release_source(file);
    std::string text = describe_sauce(sauce);
    restore_screen();
    if (!write_standard_output(text.data(), text.size())) {
        report_failure("standard output", std::strerror(errno));
        exit_process(1);
    }
    exit_process(0);
}
