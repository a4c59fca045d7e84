// The viewer on a terminal held in memory: where each key puts the window
// onto a tall drawing, the status row, moving between files (one that cannot
// be read skipped with its reason), the terminal given back, the few bytes of
// a scroll, playback at a baud rate on the virtual clock; and, on the built
// program, its refusals.
#include "support/memory_terminal.h"
#include "support/terminal_model.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Switches to the terminal's alternate screen, which leaves the user's own rows untouched on the
// main one.
constexpr char ENTER_SCREEN[] = "\x1b[?1049h";
// Mode 1000 reports the mouse buttons, the wheel among them; 1006 asks for the SGR form that
// WHEEL_DOWN has.
constexpr char MOUSE_ON[] = "\x1b[?1000h\x1b[?1006h";
constexpr char UP[] = "\x1b[A";
constexpr char DOWN[] = "\x1b[B";
constexpr char PAGE_DOWN[] = "\x1b[6~";
constexpr char HOME[] = "\x1b[H";
constexpr char END[] = "\x1b[F";
// An SGR mouse report: button 65 is the wheel turned down, then come column 10 and row 10, and the
// M marks a press.
constexpr char WHEEL_DOWN[] = "\x1b[<65;10;10M";

// ANSI text of `count` rows "NAME row N", in white on blue, each ended by CR
// LF; the colours end before the last line end (a row that it scrolled in
// blue would stay in the drawing, as the PC shows it).
std::string tall_art(const std::string& name, int count) {
    std::string art = "\x1b[1;37;44m";
    // ESC [ K paints the rest of the row in the current background, so the blue reaches the right
    // edge and not just the end of the text.
    for (int row = 1; row <= count; ++row)
        art += name + " row " + std::to_string(row) + "\x1b[K" + (row < count ? "" : "\x1b[0m") +
               "\r\n";
    return art;
}

// The user's screen before the viewer runs.
const std::vector<std::string> USER_ROWS = {"$ ls", "a.ans  b.ans  c.ans", "$ vortanex --view"};

// Runs the whole program against a terminal in memory, then replays the bytes it sent into a model
// of a terminal. A test calls view() and afterwards looks at model and memory. Every call starts
// with a fresh machine, terminal and model, so one test can make several runs. The files are
// written under relative names, which folder gives a place for as long as the test lasts.
struct Viewer : ::testing::Test {
    // The terminal that the program wrote to, not the local one that view() fills in; after a run
    // it still holds the output and the time of each write.
    MemoryTerminal& memory = memory_terminal;
    TerminalModel model{25, 80};
    TempFolder folder;

    // Opens a memory terminal of a size, the user's rows on it, with the keys
    // to come, and runs the program on it; gives the exit code.
    int view(const std::vector<std::string>& arguments, const std::string& keys, int rows = 25,
             int columns = 80, uint64_t keys_at_ms = 0) {
        // Has to come before open_memory_terminal: it also lets go of a memory terminal, and
        // called later it would take away the one for this run.
        prepare_test_machine();
        machine.stand_ins.read_key = nullptr; // keys come from the terminal
        MemoryTerminal terminal;
        terminal.rows = rows;
        terminal.columns = columns;
        // Counted from 1. The three USER_ROWS leave the cursor on the fourth row, which the model
        // calls row 3.
        terminal.cursor_row = 4;
        terminal.keys = keys;
        terminal.keys_at_ms = keys_at_ms;
        model = TerminalModel(rows, columns);
        std::string shown;
        for (const std::string& row : USER_ROWS)
            shown += row + "\r\n";
        // The user's rows go to the model's main screen ahead of the program's output, so a test
        // can see whether they come back.
        model.feed(shown);
        open_memory_terminal(terminal);
        int code = run_program(arguments);
        // Replayed once the run is over, so the model ends with the terminal given back. Its
        // alternate screen still holds the last picture, which is what shown_row reads.
        model.feed(memory.output);
        return code;
    }
    void TearDown() override { prepare_test_machine(); } // lets go of the memory terminal
    // The last picture the viewer showed: its rows as text.
    std::string shown_row(int row) { return model.text_row(row, true); }
    // The status row: the terminal's bottom row, or the row right below a
    // drawing shorter than the window (the terminal's own rows below it).
    std::string status_row() {
        // Searches upwards for the last row with text. When nothing is shown it stops at row 0 and
        // gives an empty string; with the status row hidden it would give a row of the drawing
        // instead.
        int row = model.rows - 1;
        while (row > 0 && shown_row(row).empty())
            --row;
        return shown_row(row);
    }
};

} // namespace

TEST_F(Viewer, KeysMoveTheWindowOverATallDrawing) {
    // The 0x1A ends the text and adds nothing to the drawing, whose count stays at 60 rows.
    write_bytes("tall.ans", tall_art("tall", 60) + "\x1a");
    struct Case {
        const char* what;
        std::string keys;
        const char* first_row;
        const char* rows_shown;
    };
    // The window has 24 rows, the terminal's 25 less the status row, so its last top row is 60 -
    // 24 + 1 = 37. The second Page Down would go to 25 + 24 = 49 and is held at 37; b after End
    // goes back to 37 - 24 = 13. A turn of the wheel moves three rows, an arrow or j and k one.
    const Case cases[] = {
        {"it opens at the top", "", "tall row 1", "rows 1-24 of 60"},
        {"End: the last rows", END, "tall row 37", "rows 37-60 of 60"},
        {"Home after End: the first rows", std::string(END) + HOME, "tall row 1",
         "rows 1-24 of 60"},
        {"Page Down: one screen on", PAGE_DOWN, "tall row 25", "rows 25-48 of 60"},
        {"Space: one screen on", " ", "tall row 25", "rows 25-48 of 60"},
        {"Page Down past the end", std::string(PAGE_DOWN) + PAGE_DOWN + PAGE_DOWN, "tall row 37",
         "rows 37-60 of 60"},
        {"b after End: one screen back", std::string(END) + "b", "tall row 13", "rows 13-36 of 60"},
        {"Down twice", std::string(DOWN) + DOWN, "tall row 3", "rows 3-26 of 60"},
        {"Up at the top", UP, "tall row 1", "rows 1-24 of 60"},
        {"the wheel towards the user: three rows", WHEEL_DOWN, "tall row 4", "rows 4-27 of 60"},
        {"j and k, as in less", "jjjk", "tall row 3", "rows 3-26 of 60"},
        {"J and K too", "JJK", "tall row 2", "rows 2-25 of 60"},
        {"G: the last rows", "G", "tall row 37", "rows 37-60 of 60"},
        {"g after G: the first rows", "Gg", "tall row 1", "rows 1-24 of 60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The q that ends the run is added here, so the cases list just the keys under test. The
        // picture examined is the one that was up when q came.
        EXPECT_EQ(view({"--view", "tall.ans"}, c.keys + "q"), 0);
        ASSERT_TRUE(model.faults.empty()) << model.faults[0];
        EXPECT_EQ(shown_row(0), c.first_row);
        EXPECT_NE(status_row().find(c.rows_shown), std::string::npos) << status_row();
        EXPECT_NE(status_row().find("file 1 of 1"), std::string::npos) << status_row();
        EXPECT_EQ(model.alternate[0].background, 4); // blue
    }
}

TEST_F(Viewer, TheStatusRowTellsTheFileAndAKeyHidesIt) {
    // SAUCE: title "Tall one", author "someone", after the 0x1A.
    std::string sauce = "SAUCE00" + std::string("Tall one") + std::string(27, ' ') +
                        std::string("someone") + std::string(13, ' ') + std::string(20, ' ') +
                        "20240101" + std::string(4, '\0') + "\x01\x01" + std::string(8, '\0') +
                        std::string(1, '\0') + std::string(1, '\0') + std::string(22, '\0');
    // The record is 128 bytes with fields of fixed width: 35 for the title (8 + 27 here) and 20
    // for the author (7 + 13). A wrong sum would shift the fields after it, so the test stops.
    ASSERT_EQ(sauce.size(), 128u);
    write_bytes("tall.ans", tall_art("tall", 60) + "\x1a" + sauce);
    EXPECT_EQ(view({"--view", "tall.ans"}, "q"), 0);
    EXPECT_EQ(status_row().rfind(" tall.ans  \"Tall one\" by someone", 0), 0u) << status_row();
    // The model keeps its cells row after row, so 24 x 80 is the first cell of the bottom row.
    EXPECT_EQ(model.alternate[24 * 80].background, 7); // black on grey
    // Without the status row the window has 25 rows, and row 25 of the drawing takes the bottom
    // line.
    EXPECT_EQ(view({"--view", "tall.ans"}, "sq"), 0);
    EXPECT_EQ(shown_row(24), "tall row 25") << "the status row's room goes to the drawing";
}

// A SAUCE record of ANSI art with a title, an author and a group.
std::string sauce_of(const std::string& title, const std::string& author,
                     const std::string& group) {
    // Pads the texts to their fields of 35, 20 and 20 bytes. A longer text would make the
    // subtraction wrap round and the string constructor throw. The parts add up to 7 + 75 + 8 + 4
    // + 2 + 8 + 2 + 22 = 128 bytes.
    std::string record = "SAUCE00" + title + std::string(35 - title.size(), ' ') + author +
                         std::string(20 - author.size(), ' ') + group +
                         std::string(20 - group.size(), ' ') + "20240101" + std::string(4, '\0') +
                         "\x01\x01" + std::string(8, '\0') + std::string(2, '\0') +
                         std::string(22, '\0');
    return record;
}

TEST_F(Viewer, TheStatusRowIsTheTerminalsWidthAndKeepsTheName) {
    std::string art = tall_art("tall", 60) + "\x1a" +
                      sauce_of("A title of thirty-five characters!!", "Twenty-character art",
                               "A group of twenty ch");
    write_bytes("tall.ans", art);
    const std::string about =
        "\"A title of thirty-five characters!!\" by Twenty-character art (A group of twenty ch)";
    ::mkdir("a-folder-whose-name-is-long-enough-to-matter", 0755);
    // This name has 66 characters. With the blank before it and the 28 characters of the rows and
    // the file's place that makes 95, too many for 80 columns but not for 140.
    const std::string deep = "a-folder-whose-name-is-long-enough-to-matter/and-the-art-in-it.ans";
    write_bytes(deep, art);
    struct Case {
        const char* what;
        std::string file;
        int columns;
        std::string starts; // the status row from its first column
        std::string ends;   // and to its last
    };
    // When room is short, the key hint and the end of the description go first, then the start of
    // the name; the rows and the file's place stay whole. At 140 columns tall.ans takes 11
    // characters up to the description, 84 for it and 37 for the end, 132 in all, so nothing is
    // cut.
    const Case cases[] = {
        {"140 columns: title, author and group whole", "tall.ans", 140, " tall.ans  " + about,
         "rows 1-24 of 60  file 1 of 1  h: keys"},
        {"80 columns: the title as room allows, no key hint", "tall.ans", 80,
         " tall.ans  \"A title of thirty-five characters", "rows 1-24 of 60  file 1 of 1"},
        {"a long name on 80 columns: shortened by its start", deep, 80,
         " ...s-long-enough-to-matter/and-the-art-in-it.ans", "rows 1-24 of 60  file 1 of 1"},
        {"a long name on 140 columns: whole, the title as room allows", deep, 140,
         " " + deep + "  \"A title of thirty-five", "rows 1-24 of 60  file 1 of 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(view({"--view", c.file}, "q", 25, c.columns), 0);
        std::string row = status_row(); // its last blank cut
        EXPECT_EQ(row.substr(0, c.starts.size()), c.starts) << row;
        // Guards the subtraction below, which would wrap round for a shorter row and make substr
        // throw.
        ASSERT_GE(row.size(), c.ends.size());
        EXPECT_EQ(row.substr(row.size() - c.ends.size()), c.ends) << row;
        EXPECT_EQ(model.alternate[24 * c.columns + c.columns - 1].background, 7)
            << "black on grey to the last column";
        // The last cell of the top row. On 80 columns it belongs to the blue drawing; on 140 it
        // lies past it, where -1 is the model's value for a colour that was not set.
        EXPECT_EQ(model.alternate[c.columns - 1].background, c.columns > 80 ? -1 : 4)
            << "beside the picture, the terminal's own colours";
    }
}

TEST_F(Viewer, AFolderStandsForItsArtFilesByName) {
    ::mkdir("art", 0755);
    ::mkdir("art/sub", 0755);
    // Three of these count as art: c.ans, a.ANS with its capital ending, and b.pvx. The hidden
    // file, the .md, the .png and the folder inside do not. The order is by name, so c.ans is
    // written first and shown third.
    write_bytes("art/c.ans", tall_art("c", 3));
    write_bytes("art/a.ANS", tall_art("a", 3));
    write_bytes("art/b.pvx", display_file_of("b display file", 0x1E));
    write_bytes("art/.hidden.ans", tall_art("hidden", 3));
    write_bytes("art/notes.md", "not art");
    write_bytes("art/picture.png", "\x89PNG");
    write_bytes("art/sub/d.ans", tall_art("d", 3));
    write_bytes("z.ans", tall_art("z", 3));
    struct Case {
        std::vector<std::string> files;
        std::string keys;
        const char* first_row;
        const char* status_starts;
        const char* place;
    };
    // A folder's files take its place among the arguments: z.ans and the three of art make 4. A
    // slash typed after the folder is not doubled in the name shown.
    const Case cases[] = {
        {{"art"}, "", "a row 1", " art/a.ANS", "file 1 of 3"},
        {{"art/"}, "n", "b display file", " art/b.pvx", "file 2 of 3"},
        {{"art"}, "nn", "c row 1", " art/c.ans", "file 3 of 3"},
        {{"z.ans", "art"}, "nnn", "c row 1", " art/c.ans", "file 4 of 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        std::vector<std::string> arguments = {"--view"};
        arguments.insert(arguments.end(), c.files.begin(), c.files.end());
        EXPECT_EQ(view(arguments, c.keys + "q"), 0);
        EXPECT_EQ(shown_row(0), c.first_row);
        EXPECT_EQ(status_row().rfind(c.status_starts, 0), 0u) << status_row();
        EXPECT_NE(status_row().find(c.place), std::string::npos) << status_row();
        EXPECT_EQ(test_run.error_output, "");
    }
}

TEST_F(Viewer, NAndPMoveBetweenFilesAndOneThatCannotBeReadIsSkippedWithItsReason) {
    write_bytes("a.ans", tall_art("first", 30));
    write_bytes("b.ans", tall_art("second", 30));
    write_bytes("c.ans", tall_art("third", 30));
    ::mkdir("empty", 0755);
    write_bytes("empty/notes.md", "not art");
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::string keys;
        const char* first_row;
        const char* status;
        // It is 1 once a file was skipped, even when the others were shown and the reason has left
        // the status row.
        int exit_code;
        std::string errors;
    };
    const Case cases[] = {
        {"n", {"a.ans", "b.ans", "c.ans"}, "n", "second row 1", "file 2 of 3", 0, ""},
        {"n twice, then p",
         {"a.ans", "b.ans", "c.ans"},
         "nnp",
         "second row 1",
         "file 2 of 3",
         0,
         ""},
        {"Right and Left",
         {"a.ans", "b.ans", "c.ans"},
         "\x1b[C\x1b[C\x1b[D",
         "second row 1",
         "file 2 of 3",
         0,
         ""},
        {"n past the last file stays",
         {"a.ans", "b.ans"},
         "nnn",
         "second row 1",
         "file 2 of 2",
         0,
         ""},
        {"a new file opens at its top",
         {"a.ans", "b.ans"},
         std::string(END) + "n",
         "second row 1",
         "rows 1-24 of 30",
         0,
         ""},
        {"a missing file is skipped, its reason said",
         {"a.ans", "missing.ans", "c.ans"},
         "n",
         "third row 1",
         " missing.ans: No such file or directory; skipped",
         1,
         "vortanex: missing.ans: No such file or directory\n"},
        {"the reason goes with the next key, the run still fails",
         {"a.ans", "missing.ans", "c.ans"},
         "nx",
         "third row 1",
         "file 3 of 3",
         1,
         "vortanex: missing.ans: No such file or directory\n"},
        {"p skips it too, and it is told once",
         {"a.ans", "missing.ans", "c.ans"},
         "np",
         "first row 1",
         " missing.ans: No such file or directory; skipped",
         1,
         "vortanex: missing.ans: No such file or directory\n"},
        {"a first file that cannot be read",
         {"missing.ans", "a.ans"},
         "",
         "first row 1",
         "file 2 of 2",
         1,
         "vortanex: missing.ans: No such file or directory\n"},
        {"a program's name is refused",
         {"a.ans", "game.exe"},
         "n",
         "first row 1",
         "game.exe: refused: the name of a program",
         1,
         "vortanex: game.exe: refused: the name of a program, library, overlay or archive\n"},
        {"a folder with no art files",
         {"a.ans", "empty"},
         "n",
         "first row 1",
         "empty: a folder with no art files in it; skipped",
         1,
         "vortanex: empty: a folder with no art files in it\n"},
        {"a name of an overlong CSI, an ESC and a C1 control: each a ?",
         {"a.ans", "m\xe0\x82\x9b\x1b[31m\xc2\x9b.ans"},
         "n",
         "first row 1",
         " m????[31m?.ans: No such file or directory; skipped",
         1,
         "vortanex: m????[31m?.ans: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments = {"--view"};
        arguments.insert(arguments.end(), c.files.begin(), c.files.end());
        EXPECT_EQ(view(arguments, c.keys + "q"), c.exit_code);
        EXPECT_EQ(shown_row(0), c.first_row);
        EXPECT_NE(status_row().find(c.status), std::string::npos) << status_row();
        // Compared whole, so a reason printed twice would fail; in the case of n and p the missing
        // file is passed twice.
        EXPECT_EQ(test_run.error_output, c.errors);
    }
}

// A FIFO whose writer stays and writes nothing keeps the viewer waiting for
// its end; q leaves it meanwhile, while the writer is still there.
TEST_F(Viewer, QLeavesWhileAFifoKeepsTheViewerWaiting) {
    ASSERT_EQ(::mkfifo("waiting.ans", 0644), 0);
    pid_t writer = ::fork();
    // The child has to leave by _exit, as returning from here would run the remaining tests in a
    // second process.
    if (writer == 0) {
        int fd = ::open("waiting.ans", O_WRONLY); // waits for the viewer
        ::sleep(30);
        ::_exit(fd >= 0 ? 0 : 1);
    }
    ASSERT_GT(writer, 0);
    // The viewer's open is what lets the child's open return. The child then holds its end for 30
    // seconds without writing, so no end of file comes and the q has to be noticed during the
    // wait.
    EXPECT_EQ(view({"--view", "waiting.ans"}, "q"), 0);
    // With WNOHANG a result of 0 means that the child still runs, so the viewer did not leave
    // because the writer had ended. Killing and reaping it afterwards saves the rest of its sleep.
    EXPECT_EQ(::waitpid(writer, nullptr, WNOHANG), 0) << "the viewer waited for the writer's end";
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
}

TEST_F(Viewer, NothingThatCanBeReadShowsTheReasonOnABlankScreen) {
    // Neither file can be read, yet the viewer runs until q. The status row ends with the reason
    // for lost.ans, while standard error has both.
    EXPECT_EQ(view({"--view", "gone.ans", "lost.ans"}, "nq"), 1);
    EXPECT_EQ(shown_row(0), "");
    EXPECT_NE(status_row().find("lost.ans: No such file or directory; skipped"), std::string::npos)
        << status_row();
    EXPECT_EQ(test_run.error_output, "vortanex: gone.ans: No such file or directory\n"
                                     "vortanex: lost.ans: No such file or directory\n");
}

TEST_F(Viewer, EachKindOfFileIsDrawnAsAConversionDrawsIt) {
    write_bytes("pic.pvx", display_file_of("display file", 0x1E));
    write_bytes("pic.txt", "@1E@colour-code text\r\n@07@second line\r\n");
    // C3 A9 is é and E2 96 88 the full block in UTF-8. Read byte by byte as a PC's characters they
    // would give five signs instead of two.
    write_bytes("utf8.ans", "caf\xc3\xa9 \xe2\x96\x88\r\n");
    // This name tells no kind, so the file is known by the display header at its start.
    write_bytes("header-only.dat", display_file_of("by its header", 0x1E));
    EXPECT_EQ(view({"--view", "pic.pvx", "pic.txt", "utf8.ans", "header-only.dat"}, "q"), 0);
    EXPECT_EQ(shown_row(0), "display file");
    EXPECT_EQ(view({"--view", "pic.pvx", "pic.txt", "utf8.ans", "header-only.dat"}, "nq"), 0);
    EXPECT_EQ(shown_row(0), "colour-code text");
    // The colour code 1E has the PC's blue, 1, as its background; the terminal counts in ANSI
    // order, where blue is 4.
    EXPECT_EQ(model.alternate[0].background, 4);
    EXPECT_EQ(view({"--view", "pic.pvx", "pic.txt", "utf8.ans", "header-only.dat"}, "nnq"), 0);
    EXPECT_EQ(shown_row(0), "café █");
    EXPECT_EQ(view({"--view", "pic.pvx", "pic.txt", "utf8.ans", "header-only.dat"}, "nnnq"), 0);
    EXPECT_EQ(shown_row(0), "by its header");
}

// Binary text is shown whole at its own width, by its name; an XBin by its
// first bytes, whatever its name; one that lies about its size is skipped.
TEST_F(Viewer, BinaryTextAndXBinAreShownAtTheirOwnWidth) {
    std::string cells;
    // Three rows of 160 cells, each a character and the attribute 0x1E. L marks column 0 and R
    // column 150, counted from 0, so on 80 columns R shows only after the window has moved across.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 160; ++column)
            cells += std::string(1, column == 150 ? 'R' : column == 0 ? 'L' : '.') + "\x1e";
    write_bytes("wide.bin", cells);
    // The length 11 is given because the header holds zero bytes, at which a plain literal would
    // end. It states 2 columns and 1 row, and two cells follow.
    std::string xbin = std::string("XBIN\x1a\x02\x00\x01\x00\x10\x00", 11) + "X\x1eY\x1e";
    write_bytes("small.art", xbin);
    // States 0x50 by 0x19, or 80 by 25 cells, and brings one.
    write_bytes("lying.art", std::string("XBIN\x1a\x50\x00\x19\x00\x10\x00", 11) + "X\x1e");
    // Three > end at the last place of the window, columns 81-160. With 80 columns to its left, R
    // is seen at 150 - 80 = 70.
    EXPECT_EQ(view({"--view", "wide.bin"}, ">>>q"), 0);
    std::string rows;
    for (int row = 0; row < model.rows; ++row)
        rows += shown_row(row) + "\n";
    EXPECT_NE(rows.find("columns 81-160 of 160"), std::string::npos) << rows;
    EXPECT_EQ(shown_row(0).substr(70, 1), "R");
    EXPECT_EQ(view({"--view", "small.art"}, "q"), 0);
    EXPECT_EQ(shown_row(0), "XY");
    EXPECT_EQ(view({"--view", "lying.art", "small.art"}, "q"), 1);
    EXPECT_EQ(shown_row(0), "XY") << "the file that lies is skipped";
}

TEST_F(Viewer, LeavingGivesTheUserScreenBack) {
    write_bytes("tall.ans", tall_art("tall", 60));
    // A lone ESC leaves although the arrow keys begin with the same byte, and a keyboard that has
    // gone ends the run with 0 as well.
    for (const char* keys : {"q", "Q", "\x1b", ""}) { // the last: the keyboard is gone
        SCOPED_TRACE(testing::PrintToString(keys));
        EXPECT_EQ(view({"--view", "tall.ans"}, keys), 0);
        ASSERT_TRUE(model.faults.empty()) << model.faults[0];
        // rfind at position 0 looks at the start alone: bytes sent ahead of the switch would land
        // on the user's own screen.
        EXPECT_EQ(memory.output.rfind(ENTER_SCREEN, 0), 0u);
        EXPECT_NE(memory.output.find(MOUSE_ON), std::string::npos) << "the wheel reported";
        // What was switched on has to be off again, or the shell would get mouse reports as if
        // they were typed.
        EXPECT_FALSE(model.on_alternate);
        EXPECT_FALSE(model.mouse_buttons);
        EXPECT_FALSE(model.mouse_sgr);
        EXPECT_TRUE(model.cursor_visible);
        EXPECT_EQ(
            model.text_rows(0, 5, false),
            (std::vector<std::string>{"$ ls", "a.ans  b.ans  c.ans", "$ vortanex --view", "", ""}));
        EXPECT_EQ(model.row, 3);
        EXPECT_EQ(model.column, 0);
    }
}

TEST_F(Viewer, AScrollSendsAFewBytes) {
    write_bytes("tall.ans", tall_art("tall", 60));
    // A run that just opens and leaves is the base; what the runs below send beyond it is the cost
    // of their arrow keys.
    view({"--view", "tall.ans"}, "q");
    size_t opened = memory.output.size();
    for (const std::string& keys : {std::string(DOWN), std::string(DOWN) + UP}) {
        view({"--view", "tall.ans"}, keys + "q");
        ASSERT_TRUE(model.faults.empty()) << model.faults[0];
        // What the keys sent: the run's bytes less those of a run without them.
        size_t scroll = memory.output.size() - opened;
        // An arrow key is 3 bytes long, so the division counts the keys: fewer than 120 bytes for
        // Down, fewer than 240 for Down and Up. Drawing all 24 rows again for a key would not fit
        // in that.
        EXPECT_LT(scroll, 120u * (keys.size() / 3)) << "a row, the status row and the scroll";
        EXPECT_EQ(shown_row(0), keys.size() == 3 ? "tall row 2" : "tall row 1");
    }
    EXPECT_NE(memory.output.find("\x1bM"), std::string::npos) << "back up by a reverse line feed";
}

TEST_F(Viewer, ANarrowTerminalShowsAWindowThatMovesAcross) {
    std::string wide_row(80, '-');
    // Both replacements are as long as what they replace, so the row stays at 80 characters and
    // fills its line. The 30 rows of tall_art then start on the next one, which makes 31.
    wide_row.replace(0, 4, "left");
    wide_row.replace(75, 5, "right");
    write_bytes("wide.ans", wide_row + tall_art("wide", 30));
    // With 20 rows and 60 columns, 19 rows are left above the status row, and 20 columns of the
    // drawing lie outside the window.
    EXPECT_EQ(view({"--view", "wide.ans"}, "q", 20, 60), 0);
    EXPECT_EQ(shown_row(0).substr(0, 4), "left");
    EXPECT_NE(status_row().find("rows 1-19 of 31, columns 1-60 of 80"), std::string::npos)
        << status_row();
    // The window now starts at column 21, its last place, so the word at column 75, counted from
    // 0, is seen at 75 - 20 = 55.
    EXPECT_EQ(view({"--view", "wide.ans"}, ">q", 20, 60), 0);
    EXPECT_EQ(shown_row(0).substr(55, 5), "right");
    EXPECT_NE(status_row().find("columns 21-80 of 80"), std::string::npos) << status_row();
    EXPECT_EQ(view({"--view", "wide.ans"}, "><q", 20, 60), 0);
    EXPECT_EQ(shown_row(0).substr(0, 4), "left");
}

// The viewer shows the whole drawing as images hold it: down to its last row
// that is not blank on black, an animation's last frame.
TEST_F(Viewer, ShowsTheWholeDrawingAsAnImageHoldsIt) {
    // Forty lines are more than a screen of 25 rows holds, so the drawing includes rows that have
    // scrolled off the top.
    std::string screen_and_more;
    for (int line = 1; line <= 40; ++line)
        screen_and_more += "line " + std::to_string(line) + "\r\n";
    // The blank black rows after "art" are not counted. In the second case the cursor stands on
    // row 41 after the 40 lines; five line ends take it to 46, over rows that scrolled in blue and
    // therefore count. In the third the clear drops the 40 lines, and one row is left.
    const struct {
        const char* what;
        std::string art;
        const char* first_row;
        const char* rows_shown;
    } cases[] = {
        {"short art", "\x1b[31mshort\r\nart\r\n\r\n", "short", "rows 1-2 of 2"},
        {"five line ends in blue after it", screen_and_more + "\x1b[44m\r\n\r\n\r\n\r\n\r\n\x1a",
         "line 1", "rows 1-24 of 46"},
        {"a clear and the last frame", screen_and_more + "\x1b[2Jthe last frame\r\n",
         "the last frame", "rows 1-1 of 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes("art.ans", c.art);
        EXPECT_EQ(view({"--view", "art.ans"}, "q"), 0);
        EXPECT_EQ(shown_row(0), c.first_row);
        EXPECT_NE(status_row().find(c.rows_shown), std::string::npos) << status_row();
    }
}

TEST_F(Viewer, ALargerTerminalShowsTheDrawingFromItsTopLeftCorner) {
    write_bytes("tall.ans", tall_art("tall", 60));
    // 50 rows less the status row leave 49, so row 49 of the drawing is at index 48.
    EXPECT_EQ(view({"--view", "tall.ans"}, "q", 50, 132), 0);
    EXPECT_EQ(shown_row(48), "tall row 49");
    EXPECT_NE(status_row().find("rows 1-49 of 60"), std::string::npos) << status_row();
    EXPECT_EQ(model.alternate[100].background, -1) << "beside it, the terminal's own colours";
}

TEST_F(Viewer, IceColoursFollowTheArtAndAKeyTurnsThemOnAndOff) {
    // The two files differ in ESC [ ?33h, which turns iCE colours on: without it the 5 is blink,
    // with it the 5 makes the red background bright.
    write_bytes("blink.ans", "\x1b[5;41mbright background\x1b[0m\r\n");
    write_bytes("ice.ans", "\x1b[?33h\x1b[5;41mbright background\x1b[0m\r\n");
    struct Case {
        const char* file;
        std::string keys;
        bool ice;
    };
    const Case cases[] = {{"blink.ans", "", false},
                          {"blink.ans", "i", true},
                          {"ice.ans", "", true},
                          {"ice.ans", "i", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.keys);
        EXPECT_EQ(view({"--view", c.file}, c.keys + "q"), 0);
        // Red is 1 and bright red 1 + 8 = 9. The attribute means either blink or a bright
        // background, so one flag decides both checks.
        EXPECT_EQ(model.alternate[0].background, c.ice ? 9 : 1);
        EXPECT_EQ(model.alternate[0].blink, !c.ice);
        EXPECT_EQ(status_row().find("iCE") != std::string::npos, c.ice) << status_row();
    }
}

TEST_F(Viewer, TheKeyListShowsUntilAKey) {
    write_bytes("tall.ans", tall_art("tall", 60));
    EXPECT_EQ(view({"--view", "tall.ans"}, "h"), 0); // the keyboard goes while it shows
    EXPECT_EQ(shown_row(1), " Keys of the viewer:");
    EXPECT_NE(model.text_rows(0, 25, true)[3].find("PgUp, PgDn"), std::string::npos);
    // The keys alone: the list ends with q and Esc, a blank row after it.
    std::vector<std::string> rows = model.text_rows(0, 25, true);
    // Walks down to the row before the first empty one; the bound keeps rows[last + 1] inside the
    // 25 rows.
    size_t last = 0;
    while (last + 1 < rows.size() && !rows[last + 1].empty())
        ++last;
    EXPECT_EQ(rows[last], "   q, Esc             leave");
    for (const std::string& row : rows)
        EXPECT_EQ(row.find("Batch"), std::string::npos) << row;
    // The ? opens the list as h does, x closes it, and q then leaves from the drawing.
    EXPECT_EQ(view({"--view", "tall.ans"}, "?xq"), 0);
    EXPECT_EQ(shown_row(0), "tall row 1");
}

TEST_F(Viewer, ANameIsShownWithItsControlCharactersAsQuestionMarks) {
    // ESC ] 0 ; up to the BEL is how a terminal's title is set. Both control bytes must come out
    // as ?, and no ESC ] may be in the output at all.
    write_bytes("evil\x1b]0;owned\x07.ans", tall_art("evil", 3));
    EXPECT_EQ(view({"--view", "evil\x1b]0;owned\x07.ans"}, "q"), 0);
    EXPECT_EQ(status_row().rfind(" evil?]0;owned?.ans", 0), 0u) << status_row();
    EXPECT_EQ(memory.output.find("\x1b]"), std::string::npos);
}

TEST_F(Viewer, StandardInputIsReadOnceAndShownEachTime) {
    prepare_test_machine();
    write_bytes("piped.ans", tall_art("piped", 3));
    // Standard input is the file, as the shell's < makes it.
    int saved = ::dup(STDIN_FILENO);
    int file = ::open("piped.ans", O_RDONLY);
    ASSERT_GE(file, 0);
    ::dup2(file, STDIN_FILENO);
    ::close(file);
    write_bytes("other.ans", tall_art("other", 3));
    // n and then p come back to standard input, whose bytes the first reading has used up, so the
    // second picture has to come from bytes that were kept. The keys come from the memory terminal
    // and do not share that input.
    int code = view({"--view", "-", "other.ans"}, "npq");
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(shown_row(0), "piped row 1");
}

TEST_F(Viewer, BaudPlaybackTakesTheTimeOfTheBytesAndAKeyEndsIt) {
    // 4096 bytes, of which 4095 are drawn (the last character is left out,
    // as a conversion leaves it): 17,062 ms at 2400 bits a second; "the end"
    // is whole once 4094 of them have come, after 17,058 ms.
    std::string art;
    // A byte takes ten bits on the line, so 4095 bytes at 2400 bits a second last 4095 x 10 / 2400
    // = 17.0625 s.
    for (int row = 1; art.size() < 4000; ++row)
        art += "line " + std::to_string(row) + "\r\n";
    // The lines above come to 4002 bytes and the tail to 2 + 7 + 2 = 11, which leaves 83 dots.
    // Lines that ran past 4085 bytes would make the count wrap round.
    art += std::string(4096 - 11 - art.size(), '.') + "\r\nthe end\r\n";
    ASSERT_EQ(art.size(), 4096u);
    write_bytes("art.ans", art);

    // The first picture on which "the end" shows, and its time.
    auto end_shown_ms = [&]() -> int64_t {
        // A second model, fed write by write, because the fixture's own knows just the end of the
        // run. An entry of writes holds a time and the length of the output by then, so its new
        // bytes run from fed to length.
        TerminalModel watcher(25, 80);
        size_t fed = 0;
        for (const auto& [at_ms, length] : memory.writes) {
            watcher.feed(memory.output.substr(fed, length - fed));
            fed = length;
            for (int row = 0; row < 24; ++row)
                if (watcher.text_row(row, true) == "the end") return static_cast<int64_t>(at_ms);
        }
        // Stands for a text that was not seen; a real time is 0 or more.
        return -1;
    };
    // The q comes at 60 s, long after the 17 s of playback, so it cannot cut it short.
    EXPECT_EQ(view({"--view", "--baud", "2400", "art.ans"}, "q", 25, 80, 60000), 0);
    EXPECT_GE(end_shown_ms(), 17058);
    EXPECT_LE(end_shown_ms(), 17058 + 40);
    EXPECT_NE(memory.output.find("\u25ba 2400 bit/s"), std::string::npos)
        << "the status row says it";

    // A key at 5 s: the rest at once; the run then leaves at the next key.
    EXPECT_EQ(view({"--view", "--baud=2400", "art.ans"}, " q", 25, 80, 5000), 0);
    // The space ends the playback and is used up by that: the end shows at about 5 s instead of
    // 17, and the q after it leaves.
    EXPECT_GE(end_shown_ms(), 5000);
    EXPECT_LE(end_shown_ms(), 5000 + 40);

    // q or Esc at 5 s: the run leaves at once, the rest never drawn.
    for (const char* key : {"q", "\x1b", "Q"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(view({"--view", "--baud=2400", "art.ans"}, key, 25, 80, 5000), 0);
        // Leaving must not first draw the rest, as the space above does.
        EXPECT_EQ(end_shown_ms(), -1);
        EXPECT_FALSE(model.on_alternate) << "the terminal is given back";
    }

    // No baud rate, or 0: at once.
    for (const char* rate : std::vector<const char*>{"0", nullptr}) {
        // The null pointer stands for a command line without --baud, which has to behave as a rate
        // of 0 does.
        std::vector<std::string> arguments = {"--view", "art.ans"};
        if (rate != nullptr) arguments = {"--view", "--baud", rate, "art.ans"};
        EXPECT_EQ(view(arguments, "q", 25, 80, 60000), 0);
        // Drawn at once, the window does not follow the drawing down, and the end of the text lies
        // below its 24 rows although the keys wait until 60 s.
        EXPECT_EQ(end_shown_ms(), -1) << "the window stays at the top";
        EXPECT_EQ(shown_row(0), "line 1");
        EXPECT_EQ(memory.writes.front().first, 0u);
    }
}

TEST_F(Viewer, PlaybackFollowsTheDrawingAsItScrolls) {
    write_bytes("tall.ans", tall_art("tall", 60));
    // A key when about half has come: the window is where the drawing was.
    EXPECT_EQ(view({"--view", "--baud", "9600", "tall.ans"}, "xq", 25, 80, 800), 0);
    // 800 ms at 9600 bits a second are 768 bytes, well past the 24th row, so the window has moved:
    // its bottom row holds a row of the drawing and its top row is no longer the first.
    EXPECT_EQ(shown_row(23).substr(0, 9), "tall row ");
    EXPECT_NE(shown_row(0), "tall row 1");
    EXPECT_NE(status_row().find("of 60"), std::string::npos) << status_row();
}

TEST(ViewerCommandLine, RefusalsAndNoTerminal) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string errors;
    };
    // 4294967296 is 2 to the power of 32, the first number that 32 bits cannot hold. Where two
    // forms clash, --view is named second wherever it was typed.
    const Case cases[] = {
        {"no terminal",
         {"--view", "a.ans"},
         "vortanex: --view: no terminal to show the files on\n"},
        {"no FILE",
         {"--view"},
         "vortanex: --view: no SOURCE given; vortanex --help tells the forms\n"},
        {"--baud without --view",
         {"--baud", "2400", "a.ans"},
         "vortanex: --baud: given without --view; vortanex --help tells the forms\n"},
        {"a rate that is not a number",
         {"--view", "--baud", "fast", "a.ans"},
         "vortanex: fast: --baud takes a whole number of bits a second (0: at once)\n"},
        {"a negative rate",
         {"--view", "--baud=-300", "a.ans"},
         "vortanex: -300: --baud takes a whole number of bits a second (0: at once)\n"},
        {"a rate past 32 bits",
         {"--view", "--baud", "4294967296", "a.ans"},
         "vortanex: 4294967296: --baud takes a whole number of bits a second (0: at once)\n"},
        {"--baud without its value",
         {"--view", "a.ans", "--baud"},
         "vortanex: --baud: needs a value; vortanex --help tells the forms\n"},
        {"with --print",
         {"--view", "--print", "a.ans"},
         "vortanex: --print and --view are two forms; give one of them\n"},
        {"with --info",
         {"--info", "--view", "a.ans"},
         "vortanex: --info and --view are two forms; give one of them\n"},
        {"with --to",
         {"--view", "--to", "png", "a.ans", "-"},
         "vortanex: --to and --view are two forms; give one of them\n"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        // The file is there in every case, so no refusal can come from its absence.
        write_bytes(folder.file("a.ans"), "art");
        BinaryRun run = run_binary(c.arguments, "", folder.path);
        EXPECT_EQ(run.exit_code, 1) << c.what;
        EXPECT_EQ(run.output, "") << c.what;
        EXPECT_EQ(run.errors, c.errors) << c.what;
    }
}

// ANSI art whose SAUCE record gives it 120 columns is shown at that width,
// at once and as it plays: the window follows its own console's cursor.
TEST_F(Viewer, AnsiArtOfItsOwnWidthIsShownAtThatWidth) {
    std::string art;
    // Cursor moves put "left" at column 1 and "right" at column 110, a column that a console 80
    // wide does not have.
    for (int row = 1; row <= 40; ++row)
        art += "\x1b[" + std::to_string(row) + ";1Hleft " + std::to_string(row) + "\x1b[" +
               std::to_string(row) + ";110Hright " + std::to_string(row) + "\x1b[B";
    // The 75 blanks are title, author and group, 35 + 20 + 20. With the four bytes below, of which
    // 0x78 is 120, the record has 98 bytes, and zeros fill it up to 128.
    std::string record = "SAUCE00" + std::string(75, ' ') + "20250101" + std::string(4, '\0');
    record += {'\x01', '\x01', '\x78', '\0'}; // character data, ANSI, 120 columns
    record += std::string(128 - record.size(), '\0');
    write_bytes("wide.ans", art + "\x1a" + record);
    EXPECT_EQ(view({"--view", "wide.ans"}, "q", 30, 132), 0);
    // "left 1" and 103 blanks are 109 characters, so "right" starts in column 110.
    EXPECT_EQ(shown_row(0), "left 1" + std::string(103, ' ') + "right 1");
    // By 400 ms 384 bytes have come, about a dozen rows, so the x falls in the middle of the
    // playback.
    EXPECT_EQ(view({"--view", "--baud", "9600", "wide.ans"}, "xq", 30, 132, 400), 0);
    EXPECT_NE(status_row().find("of "), std::string::npos) << status_row();
    std::string rows;
    for (int row = 0; row < 29; ++row)
        rows += shown_row(row) + "\n";
    EXPECT_NE(rows.find("right "), std::string::npos) << rows;
}
