// Display files (stand-in until the format is built).
#include "display/display_file.h"

#include <cstring>

bool has_display_header(const uint8_t* data, int32_t length) {
    return length >= 10 && std::memcmp(data, DISPLAY_HEADER, DISPLAY_HEADER_BYTES) == 0;
}
void render_display_records(const uint8_t*, int32_t, bool) {}
void load_display_file(const char*, bool) {}
void write_display_file(const char*) {}
