// The Linux conventions beside the PC's forms: --help, --version and unknown
// options; the line on standard error that names the failed file and why; and
// lengths the 16-bit counts of the PC took wrongly.
#include "driver/show_mode.h"
#include "files/files.h"
#include "support/screen_picture.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

TEST(LinuxOptions, AnsweredBeforeAnythingIsDrawnReadOrWritten) {
    struct Case {
        std::vector<std::string> arguments;
        int exit_code;
        // An empty start is a stronger demand than it looks: the loop below then wants standard
        // output to be empty altogether.
        std::string output_start; // what standard output begins with
        std::string errors;
    };
    // Help and version are answered wherever they stand on the line, even after a source and a
    // target. Of several unknown options the first is named, so "-j4" hides what follows it. The
    // ESC in "--\x1b[2J" comes out as "?", which keeps a typed option from steering the terminal
    // that shows the error.
    const Case cases[] = {
        {{"--help"}, 0, "Usage: vortanex FILE /c", ""},
        {{"pic.txt", "--help"}, 0, "Usage: vortanex FILE /c", ""},
        {{"pic.txt", "out.txt", "--help"}, 0, "Usage: vortanex FILE /c", ""},
        {{"--version"}, 0, "vortanex 1.0.0\n", ""},
        {{"-h"}, 0, "Usage: vortanex FILE /c", ""},
        {{"pic.txt", "-V"}, 0, "vortanex 1.0.0\n", ""},
        // After "--" an argument is a name however it begins.
        {{"--", "--pic.txt", "/m"},
         1,
         "\nVORTANEX was unable to open the input file!\n",
         "vortanex: --pic.txt: No such file or directory\n"},
        {{"--frob"}, 1, "", "vortanex: unknown option --frob; try --help\n"},
        {{"pic.txt", "--out.txt"}, 1, "", "vortanex: unknown option --out.txt; try --help\n"},
        {{"pic.txt", "out.txt", "--\x1b[2J"},
         1,
         "",
         "vortanex: unknown option --?[2J; try --help\n"},
        // The short options of other art tools, before anything else is read.
        {{"-o", "out.txt", "pic.txt"}, 1, "", "vortanex: unknown option -o; try --help\n"},
        {{"-i", "pic.txt"}, 1, "", "vortanex: unknown option -i; try --help\n"},
        {{"pic.txt", "out.txt", "10", "-x"}, 1, "", "vortanex: unknown option -x; try --help\n"},
        {{"-j4", "--batch", "--to", "txt", "pic.txt"},
         1,
         "",
         "vortanex: unknown option -j4; try --help\n"},
        {{"--print"},
         1,
         "",
         "vortanex: --print: no SOURCE given; vortanex --help tells the forms\n"},
        {{"--print", "pic.txt", "10", "out.txt"},
         1,
         "",
         "vortanex: too many arguments: a wildcard may have matched several files\n"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        // The source exists in each case, so a refusal comes from the options and not from a file
        // that is missing.
        write_bytes(folder.file("pic.txt"), "@1F@picture\r\n");
        BinaryRun run = run_binary(c.arguments, "", folder.path);
        std::string what = c.arguments.back();
        EXPECT_EQ(run.exit_code, c.exit_code) << what;
        EXPECT_EQ(run.output.substr(0, c.output_start.size()), c.output_start) << what;
        // With an empty start the comparison above takes zero characters and holds for whatever
        // was printed, so emptiness needs a check of its own.
        if (c.output_start.empty()) {
            EXPECT_EQ(run.output, "") << what;
        }
        EXPECT_EQ(run.errors, c.errors) << what;
        // These are the files that would appear if an option were taken for the name of a target,
        // or if the conversion ran in spite of the refusal.
        for (const char* name : {"out.txt", "--help", "--out.txt"})
            EXPECT_FALSE(file_exists(folder.file(name))) << what << " wrote " << name;
    }
}

TEST(LinuxOptions, TheUsageShowsEveryFormWithAnExample) {
    BinaryRun run = run_binary({"--help"});
    // The forms are looked for anywhere in the usage; their order and the text around them are
    // free to change.
    for (const char* form : {"FILE /c",
                             "FILE /m",
                             "SOURCE TARGET [LINES]",
                             "--print SOURCE",
                             "--info SOURCE",
                             "--help | -h | --version | -V",
                             "--screen",
                             "--ice",
                             "--blink",
                             "art.html",
                             "vortanex title.pvx /c",
                             "vortanex menu.txt /m",
                             "vortanex art.ans art.pvx",
                             "vortanex SCREEN shot.txt 10",
                             "vortanex art.ans art.png",
                             "vortanex --print art.ans",
                             "--to FORM SOURCE - [LINES]",
                             "--force",
                             "--cp437",
                             "--utf8",
                             "-h, --help",
                             "-V, --version",
                             "cat art.ans | vortanex --to png - -"})
        EXPECT_NE(run.output.find(form), std::string::npos) << form;
}

// Every failure that concerns a file names it as typed, with the cause, in
// one line on standard error; standard output keeps the program's message.
TEST(FailureCauses, EachFailureNamesItsFileAndWhy) {
    // The two streams are held to different rules: standard output must only begin with the
    // message, while standard error must match to the last byte, so a second line there fails the
    // case.
    struct Case {
        std::vector<std::string> arguments;
        std::string message; // the start of what standard output holds
        std::string errors;
    };
    const std::string header = display_header();
    // The message on standard output gives a name in upper case and the line on standard error
    // gives it as typed: NODIR/OUT.PVX beside nodir/out.pvx. The two cases that refuse PIC.txt and
    // PIC.TXT as the source itself show that the names are compared without regard to case,
    // although Linux would take them for files of their own.
    const Case cases[] = {
        {{"missing.txt", "/c"},
         "\nVORTANEX was unable to open the input file!",
         "vortanex: missing.txt: No such file or directory\n"},
        {{"nodir/pic.txt", "out.txt"},
         "\nVORTANEX was unable to open the input file!",
         "vortanex: nodir/pic.txt: No such file or directory\n"},
        {{"folder", "/c"},
         "VORTANEX reports permission denied!",
         "vortanex: folder: is a folder\n"},
        {{"empty.txt", "/m"},
         "\nVORTANEX reports error allocating memory!",
         "vortanex: empty.txt: the file is empty\n"},
        {{"empty.pvx", "out.txt"},
         "\nVORTANEX reports a memory allocation error!",
         "vortanex: empty.pvx: the file is empty\n"},
        {{"missing.pvx", "out.txt"},
         "\nWOOF!  Can't open that puppy!",
         "vortanex: missing.pvx: No such file or directory\n"},
        {{"plain.pvx", "out.txt"},
         "\n This is NOT a valid Pelvaro v1.0 display file!",
         "vortanex: plain.pvx: not a display file: it does not begin with the display header\n"},
        {{"long.pvx", "out.txt"},
         "\nUnknown Pelvaro format!",
         "vortanex: long.pvx: longer than the 4010 bytes of a display file\n"},
        {{"big.txt", "out.pvx"},
         "\nVORTANEX reports your file is too large!",
         "vortanex: big.txt: too large: a text source is at most 65,534 bytes\n"},
        {{"pic.txt", "nodir/out.pvx"},
         "\nUnable to open output file NODIR/OUT.PVX!",
         "vortanex: nodir/out.pvx: No such file or directory\n"},
        {{"pic.txt", "nodir/out.txt"},
         "\n\nERROR opening outputfile NODIR/OUT.TXT...",
         "vortanex: nodir/out.txt: No such file or directory\n"},
        {{"pic.txt", "nodir/out.png"},
         "\nUnable to open output file NODIR/OUT.PNG!",
         "vortanex: nodir/out.png: No such file or directory\n"},
        {{"pic.txt", "/dev/full"},
         "\nVORTANEX was unable to write output file /DEV/FULL!",
         "vortanex: /dev/full: No space left on device\n"},
        {{"game.exe"},
         "\nVORTANEX refuses to use, create, or mess with",
         "vortanex: game.exe: refused: the name of a program, library, overlay or archive\n"},
        {{"pic.txt", "PIC.txt"},
         "\nVORTANEX refuses to overwrite your original file!",
         "vortanex: PIC.txt: refused: the target is the source itself\n"},
        // The target as typed, though its upper-cased form is the source's too.
        {{"pic.txt", "PIC.TXT"},
         "\nVORTANEX refuses to overwrite your original file!",
         "vortanex: PIC.TXT: refused: the target is the source itself\n"},
        {{"bad\x1b]2;title\a.pvx", "out.txt"},
         "\nWOOF!  Can't open that puppy!",
         "vortanex: bad?]2;title?.pvx: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        // Each case gets the same files in a new folder. Those it needs to be absent, such as
        // missing.txt, missing.pvx and the folder nodir, are simply not made here.
        TempFolder folder;
        write_bytes(folder.file("pic.txt"), "@1F@picture\r\n");
        write_bytes(folder.file("empty.txt"), "");
        write_bytes(folder.file("empty.pvx"), "");
        write_bytes(folder.file("plain.pvx"), "plain text");
        // A display file holds 2,000 cells of two bytes after its header; 2,001 cells make it two
        // bytes too long.
        write_bytes(folder.file("long.pvx"), header + repeat_bytes("A\x1F", 2001));
        // One "@" and 65,535 letters are 65,536 bytes, past the 65,534 that a text source may
        // have.
        write_bytes(folder.file("big.txt"), "@" + std::string(65535, 'x'));
        ::mkdir(folder.file("folder").c_str(), 0755);
        BinaryRun run = run_binary(c.arguments, "", folder.path);
        // The refused game.exe stands alone on its line, so the second argument is read only where
        // there is one.
        std::string what = c.arguments[0] + " " + (c.arguments.size() > 1 ? c.arguments[1] : "");
        EXPECT_EQ(run.exit_code, 1) << what;
        EXPECT_EQ(run.output.substr(0, c.message.size()), c.message) << what;
        EXPECT_EQ(run.errors, c.errors) << what;
    }
}

// In show mode a display file's length is taken modulo 65,536 whatever its
// size: one of 3 GiB (a multiple of 65,536) gets no buffer, as an empty file
// gets none, rather than a length clamped to 2 GiB and a blank screen. A
// text of 65,536 bytes or more is too large, rather than cut to its length
// modulo 65,536.
TEST(LongFiles, AThreeGigabyteFileShown) {
    // 3 GiB is 49,152 times 65,536, so the low 16 bits of the length are zero. The display file
    // therefore asks for a buffer of no bytes, while the text is refused for its size.
    const struct {
        const char* name;
        std::string start;
        const char* output;
        const char* reason;
    } cases[] = {
        {"huge.pvx", display_header(), "\nVORTANEX reports error allocating memory!",
         "its length is a multiple of 65,536 bytes"},
        {"huge.txt", "@1F@text", "\nVORTANEX reports your file is too large!\n",
         "too large: a text is shown up to 65,535 bytes"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        write_bytes(folder.file(c.name), c.start);
        // The start of the file is written first and truncate then extends it with a hole that
        // reads as zeros, so the test takes hardly any disk space. The LL matters: 3 << 30 does
        // not fit an int. A file system that cannot hold such a file skips the test and does not
        // fail it.
        if (::truncate(folder.file(c.name).c_str(), 3LL << 30) != 0)
            GTEST_SKIP() << "no sparse file of 3 GiB here";
        BinaryRun run = run_binary({c.name, "/c"}, "", folder.path);
        EXPECT_EQ(run.exit_code, 1) << c.name;
        EXPECT_EQ(run.output, c.output) << c.name;
        EXPECT_EQ(run.errors, std::string("vortanex: ") + c.name + ": " + c.reason + "\n")
            << c.name;
    }
}

// Show mode draws a colour-code text of 32,768 bytes or more whole: its last
// lines end the picture.
TEST(LongFiles, ShowModeDrawsALongColourCodeTextWhole) {
    TempFolder folder;
    std::string text;
    for (int line = 1; text.size() < 40000; ++line)
        text += "line " + std::to_string(line) + "\r\n";
    text += "the last line of the text";
    write_bytes(folder.file("long.txt"), text);
    prepare_test_machine(); // no saved screen: the picture stays when show mode ends
    // Show mode runs inside the test here and not as a separate program, so that its screen can be
    // read after it ends; catch_exit_code turns that end into a value.
    EXPECT_EQ(catch_exit_code([] { show_file(open_read_binary("long.txt"), true); }), 0);
    // The bottom two rows are compared. The last numbered line is found by counting line feeds,
    // since each numbered line has one and the closing line has none.
    EXPECT_SCREEN(
        {.first_row = 24,
         .characters = {"line " + std::to_string(std::count(text.begin(), text.end(), '\n')),
                        "the last line of the text"}});
}

} // namespace
