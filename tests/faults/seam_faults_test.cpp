// Faults injected through the machine's test seam: failed opens for every
// reader, failed creates and writes for both writers, failed allocations, and
// reads that fail or come back short after a successful open.
#include "driver/run_ends.h"
#include "driver/show_mode.h"
#include "driver/source_formats.h"
#include "driver/sources.h"
#include "files/files.h"
#include "formats/colortext/color_text.h"
#include "formats/display/display_file.h"
#include "support/screen_files.h"
#include "support/screen_picture.h"
#include "support/test_machine.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {

// What an earlier run may have left: colour-code text, which a display-file or
// colour-code text target replaces without --force.
const std::string OLDER_TARGET = "@07@an older target\r\n";

// The readers of an input file, each with the message it prints when the
// open fails without a condition that the report knows.
struct Reader {
    const char* what;
    std::vector<std::string> arguments;
    // The test writes the content under this name, so it must be the same name as the first
    // argument; otherwise the run would look for a file that was not set up.
    const char* file;
    std::string content;
    std::string unreported; // printed for an open failure that is no condition
};

// The tests compare the console output whole, so the line breaks at both ends count: DENIED starts
// without one, and WOOF ends without one.
const std::string NO_SUCH_FILE = "\nVORTANEX was unable to open the input file!\n";
const std::string TOO_MANY = "\nVORTANEX reports too many files are open!\n"
                             "Close open files or increase files in CONFIG.SYS!\n";
const std::string DENIED = "VORTANEX reports permission denied!\n";
const std::string UNKNOWN = "\nVORTANEX reports the dreaded UNKNOWN ERROR!\n";
const std::string NO_DEVICE = "\nVORTANEX reports invalid drive specified!\n";
const std::string WOOF = "\nWOOF!  Can't open that puppy!";

// Runs each reader against each errno. The fault replaces the result of opening a file that does
// exist, so what is tested is the report and the clean-up, not the lookup of the file.
TEST(OpenFaults, EveryConditionForEveryReader) {
    const Reader readers[] = {
        {"show mode",
         {"pic.txt", "/c"},
         "pic.txt",
         "@1F@picture",
         "\nVORTANEX reports error allocating memory!"},
        {"conversion of a text source",
         {"pic.txt", "out.txt"},
         "pic.txt",
         "@1F@picture",
         "\nVORTANEX was unable to allocate memory!\n"},
    };
    // Pairs the errno that the seam reports with the text expected for it. EINVAL has a null text,
    // so show mode must then print its own "error allocating memory" line, and the text conversion
    // its "unable to allocate memory" line.
    const struct {
        int host_errno;
        const std::string* printed; // null: the reader's own message for no condition
    } conditions[] = {{ENOENT, &NO_SUCH_FILE}, {EMFILE, &TOO_MANY}, {EACCES, &DENIED},
                      {EIO, &UNKNOWN},         {ENXIO, &NO_DEVICE}, {EINVAL, nullptr}};
    for (const Reader& reader : readers) {
        for (const auto& condition : conditions) {
            // A new folder for each pair keeps the listing at the end of the loop exact: whatever
            // is found there came from this run alone.
            TempFolder folder;
            write_bytes(reader.file, reader.content);
            prepare_users_screen();
            // Set last, once the input is on disk and the screen is prepared, so that the fault is
            // meant for the program's run and not for the set-up.
            fault_seams.open_errno = condition.host_errno;
            std::string what =
                std::string(reader.what) + ", errno " + std::to_string(condition.host_errno);
            EXPECT_EQ(run_program(reader.arguments), 1) << what;
            EXPECT_EQ(test_run.console_output,
                      condition.printed != nullptr ? *condition.printed : reader.unreported)
                << what;
            EXPECT_SCREEN({.characters = {USERS_ROW}}) << what;
            EXPECT_EQ(machine.cursor_row, 4) << what << ": one row above where it stood";
            EXPECT_EQ(machine.cursor_shape, CURSOR_NORMAL) << what;
            // The input must be the one entry left, so a conversion whose source could not be
            // opened has not created out.txt either.
            EXPECT_EQ(folder_entries(), std::vector<std::string>{reader.file}) << what;
        }
    }
}

// Uses the same six errno values as the test above, EINVAL among them, but expects one text for
// all of them: this loader does not tell the conditions apart.
TEST(OpenFaults, TheDisplayFileLoaderHasOneMessageForEveryFailedOpen) {
    for (int host_errno : {ENOENT, EMFILE, EACCES, EIO, ENXIO, EINVAL}) {
        TempFolder folder;
        write_bytes("pic.pvx", display_file_of("AB", 0x1F));
        prepare_users_screen();
        fault_seams.open_errno = host_errno;
        EXPECT_EQ(run_program({"pic.pvx", "out.txt"}), 1) << host_errno;
        EXPECT_EQ(test_run.console_output, WOOF) << host_errno;
        EXPECT_SCREEN({.characters = {USERS_ROW}}) << host_errno;
        EXPECT_FALSE(file_exists("out.txt")) << host_errno;
    }
}

// The source is the screen itself. After the failed create the user's row must still show, the
// older target must keep its bytes, and the folder must hold nothing besides it.
TEST(CreateFaults, ADisplayFileTargetPutsTheScreenBack) {
    TempFolder folder;
    write_bytes("out.pvx", OLDER_TARGET);
    prepare_users_screen();
    fault_seams.create_errno = EACCES;
    EXPECT_EQ(run_program({"screen", "out.pvx"}), 1);
    // The message shows the name in upper case although the argument was out.pvx.
    EXPECT_EQ(test_run.console_output, "\nUnable to open output file OUT.PVX!");
    EXPECT_SCREEN({.characters = {USERS_ROW}});
    EXPECT_EQ(read_bytes("out.pvx"), OLDER_TARGET);
    EXPECT_EQ(folder_entries(), std::vector<std::string>{"out.pvx"});
}

TEST(CreateFaults, AColourCodeTextTargetLeavesThePictureOnTheScreen) {
    TempFolder folder;
    write_bytes("pic.txt", "@1F@drawn picture\r\n");
    write_bytes("out.txt", OLDER_TARGET);
    prepare_users_screen();
    fault_seams.create_errno = ENOSPC;
    EXPECT_EQ(run_program({"pic.txt", "out.txt"}), 1);
    EXPECT_EQ(test_run.console_output,
              "\n\nERROR opening outputfile OUT.TXT...\n\nVORTANEX terminated.\n\n");
    // Unlike the display-file case above, the picture read from pic.txt stays in view after the
    // failure, so the user's row is not expected back here.
    EXPECT_SCREEN({.characters = {"drawn picture"}});
    EXPECT_EQ(machine.cursor_shape, CURSOR_NORMAL);
    EXPECT_EQ(read_bytes("out.txt"), OLDER_TARGET);
}

TEST(WriteFaults, AFailedWriteLeavesTheOlderTargetAndNoPartFile) {
    // The limits stand for a write that stops at once, partway, or just short of the end. A
    // display file here is 4010 bytes: 0 lets nothing through, 10 lets through the header alone,
    // and 4009 lacks the last byte. The text target must be longer than 40 bytes for its last case
    // to fail.
    const struct {
        const char* target;
        long limit_bytes;
    } cases[] = {{"out.pvx", 0}, {"out.pvx", 10}, {"out.pvx", 4009},
                 {"out.txt", 0}, {"out.txt", 5},  {"out.txt", 40}};
    for (const auto& c : cases) {
        // Both starts matter: with an older target its bytes must survive, and without one no
        // partly written file may appear under the target's name.
        for (bool older : {false, true}) {
            TempFolder folder;
            if (older) write_bytes(c.target, OLDER_TARGET);
            prepare_users_screen();
            fault_seams.write_limit = c.limit_bytes;
            std::string what = std::string(c.target) + " limited to " +
                               std::to_string(c.limit_bytes) + (older ? ", older target" : "");
            EXPECT_EQ(run_program({"screen", c.target}), 1) << what;
            // The two writers word their failures differently, so the check looks just for the
            // start of the upper-cased name, which OUT.PVX and OUT.TXT share.
            EXPECT_NE(test_run.console_output.find("OUT."), std::string::npos)
                << what << ": the message names the target: " << test_run.console_output;
            EXPECT_SCREEN({.characters = {USERS_ROW}}) << what;
            if (older) {
                EXPECT_EQ(read_bytes(c.target), OLDER_TARGET) << what;
                EXPECT_EQ(folder_entries(), std::vector<std::string>{c.target}) << what;
            } else {
                EXPECT_EQ(folder_entries(), std::vector<std::string>{}) << what;
            }
        }
    }
}

// The other side of the 4009 case above: a limit equal to the file's size, 10 header bytes and
// 2000 cells of two bytes each, must not count as a failure.
TEST(WriteFaults, AWriteThatFitsTheLimitSucceeds) {
    TempFolder folder;
    prepare_users_screen();
    fault_seams.write_limit = 4010;
    EXPECT_EQ(run_program({"screen", "out.pvx"}), 0);
    EXPECT_EQ(read_bytes("out.pvx").size(), 4010u);
}

// Walks through the allocations of a run by their order. The first one holds the saved screen, and
// the second is the buffer of whichever reader the arguments choose.
TEST(AllocationFaults, EachAllocationInTurn) {
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        // How many allocations succeed before one fails: 0 fails the first, 1 lets the saved
        // screen through and fails the buffer after it. An allocation added earlier in the program
        // would shift these numbers.
        long allocations_until_failure;
        std::string printed;
    } cases[] = {
        {"the saved screen, show mode",
         {"pic.txt", "/c"},
         0,
         "\nVORTANEX was unable to allocate memory!\n"},
        {"the saved screen, conversion",
         {"pic.txt", "out.txt"},
         0,
         "\nVORTANEX was unable to allocate memory!\n"},
        {"show mode's buffer", {"pic.txt", "/m"}, 1, "\nVORTANEX reports error allocating memory!"},
        {"the text source's buffer",
         {"pic.txt", "out.txt"},
         1,
         "\nVORTANEX was unable to allocate memory!\n"},
        {"the display-file loader's buffer",
         {"pic.pvx", "out.txt"},
         1,
         "\nVORTANEX reports a memory allocation error!\n"},
        {"binary text's buffer",
         {"pic.bin", "out.txt"},
         1,
         "\nVORTANEX was unable to allocate memory!\n"},
        {"binary text's buffer, show mode",
         {"pic.bin", "/c"},
         1,
         "\nVORTANEX was unable to allocate memory!\n"},
        {"an XBin's buffer, the one buffer its bytes are read into",
         {"pic.xb", "out.txt"},
         1,
         "\nVORTANEX was unable to allocate memory!\n"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        // All four sources are written for every case, so a case needs only to name the one it
        // reads.
        write_bytes("pic.txt", "@1F@picture");
        write_bytes("pic.pvx", display_file_of("AB", 0x1F));
        write_bytes("pic.bin", "A\x1f");
        // The length 11 is needed because the header holds zero bytes: without it the string would
        // end after six bytes, at the first of them. The two bytes added after it are one cell, a
        // character and its attribute.
        write_bytes("pic.xb", std::string("XBIN\x1a\x01\x00\x01\x00\x10\x00", 11) + "A\x1f");
        prepare_users_screen();
        fault_seams.allocations_until_failure = c.allocations_until_failure;
        EXPECT_EQ(run_program(c.arguments), 1) << c.what;
        EXPECT_EQ(test_run.console_output, c.printed) << c.what;
        // Holds for both counts: where saving the screen failed, it must not have been changed
        // yet; where the buffer failed, the saved copy must have been put back.
        EXPECT_SCREEN({.characters = {USERS_ROW}}) << c.what << ": the user's screen is back";
        EXPECT_FALSE(file_exists("out.txt")) << c.what;
    }
}

// Shows a file with the read after its open faulted, and gives the screen as
// show mode left it at the key (no saved screen is put back over it).
void show_with_faulty_read(const std::string& content, long read_limit, int read_errno,
                           bool colour_flag) {
    write_bytes("pic.dat", content);
    prepare_test_machine();
    machine.text_attribute = 0x07;
    // The key that ends show mode's wait.
    test_run.keys = "k";
    int handle = open_read_binary("pic.dat");
    // An ASSERT returns from this helper only, and it needs a void function; the calling test goes
    // on to its own checks.
    ASSERT_GE(handle, 0);
    // Set after the open has succeeded, so the fault meets the reading and not the open.
    fault_seams.read_limit = read_limit;
    fault_seams.read_errno = read_errno;
    // Show mode ends the program instead of returning; under test that end arrives as this
    // exception, and the machine keeps the screen for the caller to check.
    EXPECT_THROW(show_file(handle, colour_flag), ProcessExit);
}

TEST(ReadFaults, ShowModeDrawsOnlyTheBytesThatWereRead) {
    TempFolder folder;
    // Of the six bytes read, "@1F@" takes four, which leaves "AB" to draw. The bytes of "CDEFGH"
    // must not appear, even though the file holds them.
    show_with_faulty_read("@1F@ABCDEFGH", 6, 0, true);
    EXPECT_EQ(machine.exit_code, 0);
    EXPECT_SCREEN({.characters = {"AB", ""}, .attributes = {"aa."}});

    // Fourteen bytes are the ten of the header and two cells of two bytes each, so "AB" is drawn.
    show_with_faulty_read(display_file_of("ABCDEFGH", 0x1E), 14, 0, true);
    EXPECT_SCREEN({.characters = widened_rows({"AB␀", "␀"}), .attributes = {"jj0"}})
        << "two cells drawn, the rest black and empty (character 0)";
}

TEST(ReadFaults, ShowModeDrawsNothingWhenTheReadFails) {
    TempFolder folder;
    // A limit of -1 together with an errno makes the read itself fail, where a limit of 0 or more
    // cuts it short.
    show_with_faulty_read("@1F@ABCDEFGH", -1, EIO, true);
    EXPECT_SCREEN({.characters = {""}, .attributes = {".."}})
        << "the cleared screen, nothing drawn";

    show_with_faulty_read(display_file_of("ABCDEFGH", 0x1E), -1, EIO, false);
    EXPECT_SCREEN({.characters = {""}}) << "a buffer that was not read is not a display file";
}

// Draws a written colour-code text back on a cleared screen.
void render_written_text(const std::string& text) {
    // Starts from a fresh machine and a cleared screen, so that nothing the conversion drew can
    // pass for part of the written text.
    prepare_test_machine();
    clear_screen();
    // The length is also passed as an int16_t, so this helper is for texts of at most 32767 bytes.
    render_color_text(shown_color_text_events(), reinterpret_cast<const uint8_t*>(text.data()),
                      true, static_cast<int16_t>(text.size()), text.size());
}

// A short or failed read does not fail a conversion: the exit code stays 0 and the target is
// written with what was drawn.
TEST(ReadFaults, AConversionDrawsOnlyTheBytesThatWereRead) {
    // Expects one character fewer than the bytes read: six bytes hold "@1F@AB" but the row is "A",
    // where show mode draws "AB" for the same limit. Eight bytes give "ABC".
    const struct {
        long read_limit;
        int read_errno;
        const char* first_row;
    } cases[] = {{6, 0, "A"}, {8, 0, "ABC"}, {0, 0, ""}, {-1, EIO, ""}};
    for (const auto& c : cases) {
        TempFolder folder;
        write_bytes("pic.txt", "@1F@ABCDEFGH\r\n");
        prepare_users_screen();
        fault_seams.read_limit = c.read_limit;
        fault_seams.read_errno = c.read_errno;
        EXPECT_EQ(run_program({"pic.txt", "out.txt"}), 0) << c.read_limit;
        // Drawing the target again compares what it shows, so the test does not depend on which
        // colour codes the writer chose.
        render_written_text(read_bytes("out.txt"));
        EXPECT_SCREEN({.characters = {c.first_row, ""}}) << c.read_limit;
    }
}

// Accepts two outcomes for each limit: the loader refuses with exit code 1 and a message, or it
// returns having drawn just the cells it read.
TEST(ReadFaults, TheDisplayFileLoaderDrawsNoBytesThatWereNotRead) {
    const struct {
        long read_limit;
        int read_errno;
    } cases[] = {{14, 0}, {10, 0}, {3, 0}, {0, 0}, {-1, EIO}};
    for (const auto& c : cases) {
        TempFolder folder;
        write_bytes("pic.pvx", display_file_of("ABCDEFGH", 0x1E));
        prepare_test_machine();
        draw_rows({"users screen"}, 0x07);
        fault_seams.read_limit = c.read_limit;
        fault_seams.read_errno = c.read_errno;
        std::string what = "read limit " + std::to_string(c.read_limit);
        // Gives -1 when the loader returned without ending the program, which the next line takes
        // as "drawn".
        int exit_code = catch_exit_code([] { load_display_file("pic.pvx", true); });
        if (exit_code != -1) {
            EXPECT_EQ(exit_code, 1) << what << ": a refusal";
            EXPECT_NE(test_run.console_output, "") << what;
            continue;
        }
        // Drawn: only the records of the bytes read; the rest keeps the user's screen.
        size_t cells_read = c.read_limit > 10 ? static_cast<size_t>(c.read_limit - 10) / 2 : 0;
        // With a limit of 14, two cells were read and "AB" covers "us", giving "ABers screen".
        // Limits of 10 or less count as no cells; without that test, -1 would turn into a huge
        // unsigned number and substr would throw.
        std::string expected = std::string("ABCDEFGH").substr(0, cells_read) +
                               std::string("users screen").substr(cells_read);
        EXPECT_SCREEN({.characters = {expected}}) << what;
    }
}

} // namespace
