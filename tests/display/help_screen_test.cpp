// The built-in help screens: their stored form, the pictures help mode draws
// on a colour and a monochrome display, and the end of help mode.
#include "display/display_file.h"
#include "display/help_images.h"
#include "display/help_screen.h"
#include "display/help_snapshot.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Bits 4 and 5 of the PC's equipment word hold the initial video mode: 10 is 80x25 colour, 11 is
// 80x25 monochrome.
constexpr uint16_t COLOUR_EQUIPMENT = 0x0020;
constexpr uint16_t MONOCHROME_EQUIPMENT = 0x0030;

// A copy of one stored image, still scrambled.
Bytes stored_image(bool monochrome) {
    // The two images lie back to back, colour first, so the monochrome one starts
    // colour_screen_bytes in. Callers get a copy because unscramble_screen works in place.
    const uint8_t* first = built_in_screens + (monochrome ? colour_screen_bytes : 0);
    return Bytes(first, first + (monochrome ? monochrome_screen_bytes : colour_screen_bytes));
}

TEST(UnscrambleScreen, IsItsOwnInverse) {
    // The bytes step by 7 modulo 256 (index 37 gives 259, stored as 3), so all 256 values occur.
    Bytes plain(3000);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<uint8_t>(i * 7);
    Bytes image = plain;
    unscramble_screen(image.data(), static_cast<uint16_t>(image.size()));
    // Without this check a function that changed nothing would pass the round trip.
    EXPECT_NE(image, plain);
    unscramble_screen(image.data(), static_cast<uint16_t>(image.size()));
    EXPECT_EQ(image, plain);
}

TEST(BuiltInScreens, AreStoredScrambledAndPacked) {
    for (bool monochrome : {false, true}) {
        Bytes image = stored_image(monochrome);
        EXPECT_FALSE(has_display_header(image.data(), static_cast<int32_t>(image.size())))
            << "stored scrambled";
        unscramble_screen(image.data(), static_cast<uint16_t>(image.size()));
        EXPECT_TRUE(has_display_header(image.data(), static_cast<int32_t>(image.size())));
        EXPECT_LT(image.size(), 4010u) << "packed shorter than one literal record a cell";
    }
}

TEST(ShowHelpScreen, TheMonochromeVariantIsAllInAttribute7) {
    EXPECT_EQ(draw_help_screen_for_display(true), 1);
    // attribute_row gives two hex digits a cell, so a full row of 80 cells is 160 characters.
    std::string sevens;
    for (int cell = 0; cell < 80; ++cell)
        sevens += "07";
    for (size_t row = 0; row < 25; ++row)
        EXPECT_EQ(attribute_row(row, 80), sevens) << "row " << row;
}

TEST(ShowHelpScreen, EndsAfterAKeyWithTheUsersScreenBack) {
    for (uint16_t equipment : {COLOUR_EQUIPMENT, MONOCHROME_EQUIPMENT}) {
        MachineSetup setup;
        setup.equipment_word = equipment;
        setup.cursor_column = 7;
        setup.cursor_row = 12;
        // Two keys are queued so that a count of one read proves that the second is left waiting.
        setup.keys = "qz";
        prepare_test_machine(setup);
        // Drawn after prepare_test_machine, which starts a fresh machine, and before the run, so
        // there is a picture to bring back.
        draw_rows({"C:\\> vortanex", "the user's screen"}, 0x07);
        EXPECT_EQ(run_program({}), 1);
        EXPECT_EQ(machine.keys_read, 1u) << "one key, not used";
        EXPECT_EQ(screen_rows(0, 2),
                  (std::vector<std::string>{"C:\\> vortanex", "the user's screen"}));
        EXPECT_EQ(machine.cursor_column, 7);
        // The column is kept but the row ends one higher than it began, 11 after 12.
        EXPECT_EQ(machine.cursor_row, 11);
        EXPECT_EQ(machine.cursor_shape, CURSOR_NORMAL);
        EXPECT_EQ(machine.text_attribute, 15);
        EXPECT_EQ(machine.console_output, "");
    }
}

TEST(ShowHelpScreen, TheBinaryShowsItHeadlessAndEndsWithExitCode1) {
    TempFolder folder;
    write_bytes(folder.file("pic.pvx"), "");
    // No arguments, a file alone, a file with /x and a file with an empty argument all end with
    // exit code 1.
    const std::vector<std::string> forms[] = {{}, {"pic.pvx"}, {"pic.pvx", "/x"}, {"pic.pvx", ""}};
    for (const auto& arguments : forms) {
        BinaryRun run = run_binary(arguments, "k", folder.path);
        EXPECT_EQ(run.exit_code, 1) << arguments.size() << " arguments";
        EXPECT_EQ(run.output, "");
    }
}

} // namespace
