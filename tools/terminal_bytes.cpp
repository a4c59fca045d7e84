// Prints how many bytes the terminal layer sends to paint a full picture (the
// built-in help screen, or a file shown with /c), a full screen of random
// cells and a change of one cell; then the bytes sent while colour-code texts
// of 8 KB and 32 KB scroll by in show mode, next to an estimate of an encoder
// that lets the terminal scroll.
//
// The estimate paints the same screens, at the same moments (each scroll's
// pause and the wait for the key), with the same painter, but sends each
// scroll as a line feed on the terminal's bottom row (after a cursor move
// there when needed) and takes the rows the terminal moved up as still shown,
// so that only the bottom row, left blank by the line feed, and the cells that
// really changed are painted. Show mode pauses, and paints, right after the
// rows moved up, while the bottom row still holds the line before: so each
// new line is painted twice, on the bottom row and, after the next scroll, on
// the row above it. The estimate counts both. (The painter finds the scrolls
// itself and sends them as the terminal's own; the estimate does its line
// feed first, so the painter then finds nothing more to scroll.)
//
// Last, the bytes that the viewer (--view) sends for one key on the 32 KB
// text, a tall drawing: a row down and up, a screen down and up, on a
// terminal of 80 x 25 (24 rows of the drawing and the status row).
//
// Usage: terminal_bytes [FILE]
#include "driver/source_formats.h"
#include "driver/startup.h"
#include "formats/colortext/color_text.h"
#include "pc/machine.h"
#include "sample_text.h"
#include "support/memory_terminal.h"
#include "support/test_machine.h"
#include "terminal/painter.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t ENTER_SCREEN_BYTES = 8;  // ESC [ ? 1049 h, sent at the take-over
constexpr uint16_t UNKNOWN_CELL = 0x00FF; // a key no cell has: 0xFF shows as a blank

// Bytes sent for a run of the program up to the give-back, on a memory terminal.
size_t bytes_to_show(int argc, char** argv) {
    prepare_test_machine();
    open_memory_terminal(MemoryTerminal{});
    test_run.keys.push_back('x');
    catch_exit_code([&] { run_vortanex(argc, argv); });
    std::string_view sent = memory_terminal.output;
    size_t give_back = sent.find("\x1b[?1049l");
    return give_back == std::string_view::npos ? sent.size() : give_back;
}

// Bytes for showing a file with /c, take-over included.
size_t bytes_to_show_file(const std::string& path) {
    std::string file = path;
    char name[] = "vortanex";
    char colour[] = "/c";
    char* argv[] = {name, file.data(), colour, nullptr};
    return bytes_to_show(3, argv);
}

// Bytes to paint the screen buffer as it stands, onto a terminal that shows what `state` says.
size_t bytes_to_paint(PaintState& state) {
    std::string out;
    PaintScreen screen{screen_buffer(), machine.rows, machine.columns, 1, 1, false};
    append_screen_update(out, state, screen);
    return out.size();
}

// The screens that show mode paints while it draws a colour-code text: one at
// each scroll's pause (the rows just moved up, the bottom row not yet drawn
// again) and the finished screen that waits for the key.
std::vector<std::vector<uint8_t>> screens_while_drawing(const std::vector<uint8_t>& text) {
    std::vector<std::vector<uint8_t>> screens;
    auto screen_now = [] {
        return std::vector<uint8_t>(screen_buffer(), screen_buffer() + 2 * screen_cells());
    };
    prepare_test_machine();
    // A text cut after a line end on the bottom row is drawn up to that line
    // end and stops before the scroll that the whole text would make there.
    int line_ends = 0;
    for (size_t at = 0; at + 1 < text.size(); ++at) {
        if (text[at] != '\r' || text[at + 1] != '\n') continue;
        if (++line_ends < machine.rows || at + 4 > text.size()) continue;
        auto cut = static_cast<int16_t>(at + 2);
        clear_screen();
        render_color_text(shown_color_text_events(), text.data(), true, cut,
                          static_cast<size_t>(cut));
        scroll_up_one_line(shown_color_text_events());
        screens.push_back(screen_now());
    }
    clear_screen();
    render_color_text(shown_color_text_events(), text.data(), true,
                      static_cast<int16_t>(text.size()), text.size());
    screens.push_back(screen_now());
    return screens;
}

// Bytes that an encoder which lets the terminal scroll sends for the screens:
// the take-over, the first screen whole, then for each scroll a line feed on
// the bottom row and what changed after it.
size_t scrolling_encoder_bytes(const std::vector<std::vector<uint8_t>>& screens) {
    PaintState state;
    std::string out;
    int rows = state.terminal_rows;
    int columns = state.terminal_columns;
    for (size_t i = 0; i < screens.size(); ++i) {
        bool scrolled = i > 0 && i + 1 < screens.size();
        if (scrolled) {
            append_cursor_move(out, state, rows - 1,
                               state.cursor_column < 0 ? 0 : state.cursor_column);
            out += '\n';
            auto row_cells = static_cast<size_t>(columns);
            state.shown.erase(state.shown.begin(),
                              state.shown.begin() + static_cast<long>(row_cells));
            state.shown.insert(state.shown.end(), row_cells, UNKNOWN_CELL);
        }
        PaintScreen screen{screens[i].data(), rows, columns, 1, 1, false};
        append_screen_update(out, state, screen);
    }
    return ENTER_SCREEN_BYTES + out.size();
}

// Bytes sent while a colour-code text of `bytes` bytes scrolls by in show
// mode, and the scrolling encoder's estimate for the same screens.
void measure_scrolling_text(size_t bytes, const char* label, const char* folder) {
    std::vector<uint8_t> text = make_color_code_text(bytes);
    std::string path = std::string(folder) + "/SCROLL.TXT";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(text.data()),
               static_cast<std::streamsize>(text.size()));
    size_t sent = bytes_to_show_file(path);
    std::vector<std::vector<uint8_t>> screens = screens_while_drawing(text);
    size_t estimate = scrolling_encoder_bytes(screens);
    ::unlink(path.c_str());
    std::printf("%-60s %8zu\n",
                (std::string(label) + " colour-code text scrolling, " +
                 std::to_string(screens.size() - 1) + " scrolls: sent")
                    .c_str(),
                sent);
    std::printf("%-60s %8zu\n", "  estimate for an encoder that lets the terminal scroll",
                estimate);
    std::printf("%-60s %8.2f\n", "  sent / estimate",
                static_cast<double>(sent) / static_cast<double>(estimate));
}

// Bytes that the viewer sends on a memory terminal of 80 x 25 for a file and
// the keys typed (the last leaves), take-over and give-back included.
size_t bytes_to_view(const std::string& path, const std::string& keys) {
    prepare_test_machine();
    machine.stand_ins.read_key = nullptr; // keys come from the terminal
    MemoryTerminal terminal;
    terminal.keys = keys + "q";
    open_memory_terminal(terminal);
    std::string file = path;
    char name[] = "vortanex";
    char view[] = "--view";
    char* argv[] = {name, view, file.data(), nullptr};
    catch_exit_code([&] { run_vortanex(3, argv); });
    return memory_terminal.output.size();
}

// Bytes that one key sends in the viewer on a colour-code text of `bytes`
// bytes, typed after others that put the window in the middle of the drawing.
void measure_viewer_keys(size_t bytes, const char* folder) {
    // A colour code first, so that a conversion reads it as colour-code text.
    std::vector<uint8_t> text = make_color_code_text(bytes - 4);
    text.insert(text.begin(), {'@', '0', '7', '@'});
    std::string path = std::string(folder) + "/VIEW.TXT";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(text.data()),
               static_cast<std::streamsize>(text.size()));
    const std::string page_down = "\x1b[6~";
    const std::string before = page_down + page_down + page_down;
    const struct {
        const char* what;
        std::string key;
    } keys[] = {{"a row down (Down)", "\x1b[B"},
                {"a row up (Up)", "\x1b[A"},
                {"a screen down (Page Down)", page_down},
                {"a screen up (Page Up)", "\x1b[5~"}};
    size_t without = bytes_to_view(path, before);
    std::printf("%-60s %8zu\n", "the viewer on the 32 KB text, opened at its top",
                bytes_to_view(path, ""));
    for (const auto& key : keys)
        std::printf("%-60s %8zu\n", (std::string("  ") + key.what).c_str(),
                    bytes_to_view(path, before + key.key) - without);
    ::unlink(path.c_str());
}

} // namespace

int main(int argc, char** argv) {
    char name[] = "vortanex";
    char* help_argv[] = {name, nullptr};
    size_t picture = argc > 1 ? bytes_to_show_file(argv[1]) : bytes_to_show(1, help_argv);

    prepare_test_machine();
    std::mt19937 random(437);
    for (size_t cell = 0; cell < screen_cells(); ++cell)
        store_cell(cell, static_cast<uint8_t>(random()), static_cast<uint8_t>(random()));
    PaintState state;
    size_t random_screen = bytes_to_paint(state);
    store_cell(12 * 80 + 40, static_cast<uint8_t>(screen_buffer()[2 * (12 * 80 + 40)] + 1), 0x4F);
    size_t one_cell = bytes_to_paint(state);
    size_t unchanged = bytes_to_paint(state);

    std::printf("%-60s %8s\n", "terminal update", "bytes");
    std::printf("%-60s %8zu\n",
                argc > 1 ? "the file shown with /c, take-over included"
                         : "the help screen, take-over included",
                picture);
    std::printf("%-60s %8zu\n", "a full screen of random cells", random_screen);
    std::printf("%-60s %8zu\n", "one cell changed (character and colour)", one_cell);
    std::printf("%-60s %8zu\n", "nothing changed", unchanged);

    char folder[] = "/tmp/vortanex-terminal-bytes-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        std::perror("terminal_bytes: no temporary folder");
        return 1;
    }
    measure_scrolling_text(8192, "8 KB", folder);
    measure_scrolling_text(32767, "32 KB", folder); // the longest text the renderer draws
    measure_viewer_keys(32767, folder);
    ::rmdir(folder);
    return 0;
}
