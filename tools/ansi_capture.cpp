// ansi_capture [--all-bytes] FILE CAPTURE: draws an ANSI text file on the
// emulated machine as conversion mode draws an ANSI source (screen cleared to
// blanks in attribute 15, then the file's first L - 1 bytes, up to the first
// zero byte, printed through the console and its ANSI driver) and writes the
// screen as a display file: the 10-byte display header and the 4000 bytes of
// the 80 x 25 screen buffer. With --all-bytes the L - 1 bytes are written to
// the console whole, zero bytes included, to see the driver draw all of a
// file that holds NUL glyphs. Exit code 0 on success, 2 on a usage or file
// error.
#include "platform/machine.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr uint8_t DISPLAY_HEADER[10] = {0xEA, 0x03, 0x50, 0x19, 0, 0, 0, 0, 0, 0};
constexpr size_t SCREEN_BYTES = 4000;
constexpr int32_t LARGEST_TEXT = 65535;

// Reads the text as conversion mode does: a zero-filled buffer of L + 1
// bytes holding the file's first L - 1 bytes. Empty on failure.
bool read_ansi_text(const char* name, std::vector<char>& text) {
    int handle = open_read_binary(name);
    if (handle < 0) return false;
    int32_t length = file_length(handle);
    if (length < 0 || length >= LARGEST_TEXT) {
        close_file(handle);
        return false;
    }
    text.assign(static_cast<size_t>(length) + 1, '\0');
    if (length > 1 && read_file(handle, text.data(), static_cast<uint32_t>(length - 1)) < 0) {
        close_file(handle);
        return false;
    }
    close_file(handle);
    return true;
}

// Writes the display header and the screen buffer's first 4000 bytes.
bool write_capture(const char* name) {
    std::FILE* out = std::fopen(name, "wb");
    if (out == nullptr) return false;
    bool written =
        std::fwrite(DISPLAY_HEADER, 1, sizeof DISPLAY_HEADER, out) == sizeof DISPLAY_HEADER &&
        std::fwrite(screen_buffer(), 1, SCREEN_BYTES, out) == SCREEN_BYTES;
    return std::fclose(out) == 0 && written;
}

} // namespace

// Draws the file given first and writes the capture named second.
int main(int argc, char** argv) {
    bool all_bytes = argc == 4 && std::strcmp(argv[1], "--all-bytes") == 0;
    if (argc != 3 && !all_bytes) {
        std::fprintf(stderr, "usage: ansi_capture [--all-bytes] FILE CAPTURE.PVX\n");
        return 2;
    }
    const char* source = argv[argc - 2];
    const char* capture = argv[argc - 1];
    reset_machine();
    std::vector<char> text;
    if (!read_ansi_text(source, text)) {
        std::fprintf(stderr, "ansi_capture: cannot read %s (or 65,535 bytes or more)\n", source);
        return 2;
    }
    machine.console_sink = ConsoleSink::ANSI;
    set_text_attribute(15);
    clear_screen();
    if (all_bytes)
        write_console(text.data(), text.size() > 2 ? text.size() - 2 : 0);
    else
        print_format("%s", text.data());
    if (!write_capture(capture)) {
        std::fprintf(stderr, "ansi_capture: cannot write %s\n", capture);
        return 2;
    }
    std::fprintf(stderr, "ansi_capture: %s: cursor at column %d row %d\n", source,
                 machine.cursor_column, machine.cursor_row);
    return 0;
}
