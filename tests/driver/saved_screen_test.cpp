// The saved screen: the user's screen and cursor taken at start-up and put
// back at the end.
#include "driver/saved_screen.h"
#include "support/screen_picture.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>

namespace {

// Rows and columns count from 1 here, so a cursor_row of 1 is the top row.
MachineSetup screen_of(uint8_t rows, int cursor_column, int cursor_row) {
    MachineSetup setup;
    setup.rows = rows;
    setup.cursor_column = cursor_column;
    setup.cursor_row = cursor_row;
    return setup;
}

TEST(SavedScreen, PutsTheScreenBackAndTheCursorOneRowAboveItsStartRow) {
    prepare_test_machine(screen_of(25, 5, 12));
    draw_rows({"top row of the user", "", "third row"}, 0x1E);
    std::vector<uint8_t> users(machine.video);

    save_screen();
    // 25 rows of 80 cells at two bytes a cell, character and attribute: 25 * 80 * 2 = 4000.
    EXPECT_EQ(saved_screen.size, 4000);
    EXPECT_EQ(saved_screen.column, 5);
    // The row is kept one less than the machine's, 12 - 1 = 11, while the column is kept as it
    // was.
    EXPECT_EQ(saved_screen.row, 11);
    draw_rows({"drawn by a mode"}, 0x70);
    // Moved away from 5,11 so that the checks below pass only if restore_screen sets the cursor
    // itself.
    machine.cursor_column = 1;
    machine.cursor_row = 1;
    restore_screen();

    EXPECT_SCREEN({.characters = {"top row of the user", "", "third row"}});
    // Compares every byte, so the attributes must come back as well as the characters.
    EXPECT_EQ(machine.video, users);
    EXPECT_EQ(machine.cursor_column, 5);
    EXPECT_EQ(machine.cursor_row, 11);
    EXPECT_EQ(saved_screen.copy, nullptr);
}

TEST(SavedScreen, ACursorOnTheTopRowStaysWhereTheModeLeftIt) {
    prepare_test_machine(screen_of(25, 30, 1));
    save_screen();
    // 1 - 1 gives 0, which is no row when rows count from 1, so restore_screen leaves the cursor
    // alone.
    EXPECT_EQ(saved_screen.row, 0);
    machine.cursor_column = 3;
    machine.cursor_row = 4;
    restore_screen();
    EXPECT_EQ(machine.cursor_column, 3);
    EXPECT_EQ(machine.cursor_row, 4);
}

TEST(SavedScreen, FiftyRowsSaveEightThousandBytes) {
    prepare_test_machine(screen_of(50, 1, 50));
    std::vector<std::string> rows(50);
    // Row 50 starts at byte 49 * 160 = 7840, so a copy of only 25 rows would lose it.
    rows[49] = "bottom row of fifty";
    draw_rows(rows, 0x4F);
    std::vector<uint8_t> users(machine.video);
    save_screen();
    EXPECT_EQ(saved_screen.size, 8000);
    draw_rows({}, 0x00);
    restore_screen();
    EXPECT_SCREEN({.first_row = 50, .characters = {"bottom row of fifty"}});
    EXPECT_EQ(machine.video, users);
    EXPECT_EQ(machine.cursor_row, 49);
}

TEST(SavedScreen, TheSavedSizeHoldsEvenWhenTheGeometryChangesLater) {
    prepare_test_machine(screen_of(25, 1, 2));
    save_screen();
    machine.rows = 50;
    // A size worked out again from 50 rows would be 8000 and would overwrite this byte.
    machine.video[4000] = 0xAB; // beyond the saved bytes: must stay
    restore_screen();
    EXPECT_EQ(machine.video[4000], 0xAB);
}

TEST(SavedScreen, NoMemoryForTheCopyEndsWithAnAllocationMessage) {
    prepare_test_machine(screen_of(25, 1, 2));
    // With none left to succeed, the first allocation, the one for the screen's copy, fails.
    fault_seams.allocations_until_failure = 0;
    EXPECT_THROW(save_screen(), ProcessExit);
    EXPECT_EQ(machine.exit_code, 1);
    EXPECT_EQ(test_run.console_output, "\nVORTANEX was unable to allocate memory!\n");
}

TEST(SavedScreen, TheExitHookSetsTheNormalShapeOnEveryEnd) {
    prepare_test_machine();
    EXPECT_EQ(run_program({}), 1); // help mode hides the cursor
    // As the mode leaves the cursor hidden, the normal shape can only come from the end of the
    // run.
    EXPECT_EQ(machine.cursor_shape, CURSOR_NORMAL);
}

} // namespace
