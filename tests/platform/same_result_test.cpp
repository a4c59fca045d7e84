// One conversion on every Linux set-up: terminals of several sizes, standard
// output a terminal, a pipe or a file, and no terminal at all. The emulated
// screen is the PC's 80 x 25 in each, so the target's bytes are the same; a
// terminal smaller than the screen only shows less of it, and says so.
#include "support/memory_terminal.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// ANSI art that draws all over the screen: cursor moves, colours, a scroll.
const std::string ART = "\x1b[2J\x1b[1;33;44mYellow on blue\x1b[0m\r\n"
                        "\x1b[5;70H\x1b[31mred at 5;70 wraps\r\n"
                        "\x1b[25;1H\x1b[32mbottom row, then a scroll\r\nlast\r\n";

struct Setting {
    const char* what;
    bool terminal;
    int rows;
    int columns;
    bool console_is_terminal; // standard output is that terminal
    std::string cut;          // the line on standard error, when the terminal is smaller
};

const Setting SETTINGS[] = {
    {"no terminal", false, 0, 0, false, ""},
    {"terminal 80 x 25", true, 25, 80, true, ""},
    {"terminal 60 x 20", true, 20, 60, true,
     "vortanex: the terminal showed 60 x 20 of the 80 x 25 screen\n"},
    {"terminal 80 x 24", true, 24, 80, true,
     "vortanex: the terminal showed 80 x 24 of the 80 x 25 screen\n"},
    {"terminal 200 x 60", true, 60, 200, true, ""},
    {"terminal 80 x 25, standard output a pipe", true, 25, 80, false, ""},
};

TEST(SameResult, EverySetUpWritesTheSameTarget) {
    TempFolder folder;
    write_bytes(folder.file("art.ans"), ART);
    std::vector<std::string> targets;
    for (const Setting& s : SETTINGS) {
        prepare_test_machine();
        if (s.terminal) {
            MemoryTerminal terminal;
            terminal.rows = s.rows;
            terminal.columns = s.columns;
            terminal.console_is_terminal = s.console_is_terminal;
            terminal.cursor_row = s.rows; // at the bottom, as a shell leaves it
            open_memory_terminal(terminal);
        }
        EXPECT_EQ(run_program({"art.ans", "out.pvx"}), 0) << s.what;
        EXPECT_EQ(test_run.error_output, s.cut) << s.what;
        targets.push_back(read_bytes("out.pvx"));
        EXPECT_EQ(targets.back(), targets.front())
            << s.what << " differs from " << SETTINGS[0].what;
    }
    // The picture is the art's, not a cleared screen: after the scroll its
    // last line is on the bottom row, in green.
    EXPECT_EQ(targets.front().substr(10 + 2 * 24 * 80, 8), "l\x02"
                                                           "a\x02"
                                                           "s\x02"
                                                           "t\x02");

    // The real program, headless, with standard output a pipe and a file.
    BinaryRun piped = run_binary({"art.ans", "piped.pvx"}, "", folder.path);
    EXPECT_EQ(piped.exit_code, 0);
    EXPECT_EQ(piped.output, "") << "the art reached standard output";
    EXPECT_EQ(read_bytes(folder.file("piped.pvx")), targets.front());
    std::string command = "cd '" + folder.path +
                          "' && setsid '" VORTANEX_BINARY
                          "' art.ans filed.pvx >printed.txt </dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(read_bytes(folder.file("printed.txt")), "");
    EXPECT_EQ(read_bytes(folder.file("filed.pvx")), targets.front());
}

} // namespace
