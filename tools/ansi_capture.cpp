// ansi_capture [--all-bytes] FILE CAPTURE.PVX: converts an ANSI text file (or
// any other source) into a display file by a run of the program itself (vortanex FILE CAPTURE.PVX)
// on the emulated 80 x 25 machine, shown on a terminal held in memory, so that the art is drawn by
// the console and its ANSI driver exactly as a conversion on a terminal draws it. With --all-bytes
// the file's first L - 1 bytes are written to the console whole, zero bytes included, to see the
// driver draw all of a file that holds NUL glyphs, and the screen is written by the program's
// display-file writer. The capture is then made the screen's 2000 cells as they stand, after the
// header (the display file read back, its string records drawn), for tools that take its 4000 bytes
// as cells. Exit code 0 on success, 2 on a usage or file error.
#include "driver/run_ends.h"
#include "driver/startup.h"
#include "driver/targets.h"
#include "files/files.h"
#include "formats/display/display_file.h"
#include "pc/machine.h"
#include "platform/platform.h"
#include "support/memory_terminal.h"
#include "support/test_machine.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t LARGEST_TEXT = 65535;

// Reads the text as conversion mode does: a zero-filled buffer of L + 1
// bytes holding the file's first L - 1 bytes. False on failure.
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

// Runs the program's own conversion of source into capture; its exit code.
int convert(const char* source, const char* capture) {
    std::vector<std::string> arguments = {"vortanex", source, capture};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    return catch_exit_code([&] { run_vortanex(static_cast<int>(arguments.size()), argv.data()); });
}

// Writes a capture: the header, then 2000 cells as they stand, one literal
// record a cell whatever the character. False on failure.
bool write_capture_cells(const char* capture, const uint8_t* cells) {
    std::FILE* file = std::fopen(capture, "wb");
    if (file == nullptr) return false;
    bool written =
        std::fwrite(DISPLAY_HEADER, 1, DISPLAY_HEADER_BYTES, file) == DISPLAY_HEADER_BYTES &&
        std::fwrite(cells, 1, 2 * DISPLAY_FILE_CELLS, file) == 2 * DISPLAY_FILE_CELLS;
    return std::fclose(file) == 0 && written;
}

// Draws all of the text's bytes through the console and writes the screen.
bool capture_all_bytes(const char* source, const char* capture) {
    std::vector<char> text;
    if (!read_ansi_text(source, text)) return false;
    set_text_attribute(15);
    clear_screen();
    write_console(text.data(), text.size() > 2 ? text.size() - 2 : 0);
    return write_capture_cells(capture, screen_buffer());
}

// Rewrites a display file as a capture of the 2000 cells that it draws.
// False on failure.
bool write_cells_of_capture(const char* capture) {
    std::FILE* file = std::fopen(capture, "rb");
    if (file == nullptr) return false;
    std::vector<uint8_t> records(LONGEST_DISPLAY_FILE + 1);
    size_t got = std::fread(records.data(), 1, records.size(), file);
    std::fclose(file);
    if (got > static_cast<size_t>(LONGEST_DISPLAY_FILE)) return false;
    std::vector<uint8_t> cells(2 * DISPLAY_FILE_CELLS, 0);
    ScreenView view{cells.data(), 25, 80, nullptr};
    render_display_records(view, records.data(), static_cast<int32_t>(got), true);
    return write_capture_cells(capture, cells.data());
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
    prepare_test_machine();
    MemoryTerminal terminal; // 80 x 25, standard output is the terminal
    terminal.keys = "x";
    open_memory_terminal(terminal);
    bool written = all_bytes ? capture_all_bytes(source, capture) : convert(source, capture) == 0;
    if (written && !all_bytes && !write_cells_of_capture(capture)) {
        std::fprintf(stderr, "ansi_capture: %s: the capture cannot be rewritten as cells\n",
                     capture);
        return 2;
    }
    if (!written) {
        std::fprintf(stderr, "ansi_capture: %s: %s", source, test_run.console_output.c_str());
        return 2;
    }
    return 0;
}
