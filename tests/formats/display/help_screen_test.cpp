// The built-in help screens: their stored form, the pictures help mode draws
// on a colour and a monochrome display, and the end of help mode.
#include "formats/display/display_file.h"
#include "formats/display/help_images.h"
#include "formats/display/help_screen.h"
#include "support/help_snapshot.h"
#include "support/screen_picture.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t COLOUR_EQUIPMENT = 0x0020;
constexpr uint16_t MONOCHROME_EQUIPMENT = 0x0030;

// A copy of one stored image, still scrambled.
Bytes stored_image(bool monochrome) {
    const uint8_t* first = built_in_screens + (monochrome ? colour_screen_bytes : 0);
    return Bytes(first, first + (monochrome ? monochrome_screen_bytes : colour_screen_bytes));
}

TEST(UnscrambleScreen, IsItsOwnInverse) {
    Bytes plain(3000);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<uint8_t>(i * 7);
    Bytes image = plain;
    unscramble_screen(image.data(), static_cast<uint16_t>(image.size()));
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

// The help screen's colours: 'n' 1B bright cyan on blue (the border), 'u' 1A
// bright green on blue (placeholders), 'v' 30 black on cyan (the prompt's
// bar), and from the picture legend 'a' 1F white, 'g' 17 grey and 'j' 1E
// yellow on blue, 'c' 3F white on cyan.
const Legend HELP_LEGEND = legend_with({{'n', 0x1B}, {'u', 0x1A}, {'v', 0x30}});

// Row 2 of both help screens: the name in block characters and what it is.
const std::string NAME_ROW =
    "║  █   █ ▄▀▀▀▄ █▀▀▀▄ ▀▀█▀▀ ▄▀▀▀▄ █▄  █ █▀▀▀▀ ▀▄ ▄▀  PC text pictures, 80 x 25  ║";

// Rows 6 to 23 of both help screens: what VORTANEX does and how it is called.
const std::vector<std::string> USAGE_ROWS = {
    "║ ■ SHOW  a picture until a key is pressed                                     ║",
    "║    VORTANEX picture /C               in colour, in the picture's own colours ║",
    "║    VORTANEX picture /M               in monochrome, all light grey on black  ║",
    "║    A picture that begins with the display header is a display file;          ║",
    "║    any other file is drawn as colour-code text.                              ║",
    "║ ■ CONVERT  draw the source, capture the screen into the target, hold 2 s     ║",
    "║    VORTANEX source NAME.PVX          capture as a Pelvaro v1.0 display file  ║",
    "║    VORTANEX source target [lines]    capture as colour-code text: all rows,  ║",
    "║                                      or the top lines rows                   ║",
    "║    source  NAME.PVX  a display file; its screen goes out as colour-code text ║",
    "║            SCREEN    the screen as it was when VORTANEX started              ║",
    "║            other     colour-code text if it begins with @, else ANSI text    ║",
    "║ ■ HELP  this screen: no name, one name, or another short option              ║",
    "╟─ Examples ───────────────────────────────────────────────────────────────────╢",
    "║    VORTANEX TITLE.PVX /C                 VORTANEX SCREEN SHOT.PVX            ║",
    "║    VORTANEX MENU.TXT MENU.PVX            VORTANEX SCREEN TOP.TXT 10          ║",
    "║    VORTANEX LOGO.PVX LOGO.TXT            VORTANEX ART.ANS ART.TXT            ║",
    "║    Colour-code text: @hh@ sets the colour, hh = background, foreground       ║",
};

// Row 24, the key prompt: on a cyan bar in colour, between shaded bars in monochrome.
const std::string COLOUR_PROMPT_ROW =
    "║                    Press any key to return to your screen                    ║";
const std::string MONOCHROME_PROMPT_ROW =
    "║░░░░░░░░░░░░░░░░░░░ Press any key to return to your screen ░░░░░░░░░░░░░░░░░░░║";

TEST(ShowHelpScreen, BothVariantsTellHowVortanexIsCalled) {
    for (bool monochrome : {false, true}) {
        const char* variant = monochrome ? "monochrome" : "colour";
        EXPECT_EQ(draw_help_screen_for_display(monochrome), 1);
        EXPECT_SCREEN({.first_row = 2, .characters = {NAME_ROW}})
            << variant << ": the name in block characters";
        EXPECT_SCREEN({.first_row = 6, .characters = USAGE_ROWS}) << variant;
        EXPECT_SCREEN({.first_row = 24,
                       .characters = {monochrome ? MONOCHROME_PROMPT_ROW : COLOUR_PROMPT_ROW}})
            << variant;
        EXPECT_EQ(cell_character(0, 0), 0xC9) << "a double-line box around the screen";
        EXPECT_EQ(cell_character(24, 79), 0xBC);
    }
}

TEST(ShowHelpScreen, TheColourVariantIsInPcColours) {
    EXPECT_EQ(draw_help_screen_for_display(false), 1);
    EXPECT_SCREEN({.attributes = {std::string(80, 'n')}, .legend = HELP_LEGEND})
        << "bright cyan border on blue";
    EXPECT_SCREEN({.first_row = 6, .attributes = {"ngnnjjjjgg"}, .legend = HELP_LEGEND})
        << "bullet and heading";
    EXPECT_SCREEN({.first_row = 7, .attributes = {"nggggaaaaaaaaauuuuuuu"}, .legend = HELP_LEGEND})
        << "command in white, placeholder in green";
    EXPECT_SCREEN({.first_row = 24,
                   .attributes = {"n" + std::string(20, 'v') + std::string(38, 'c') +
                                  std::string(20, 'v') + "n"},
                   .legend = HELP_LEGEND})
        << "the key prompt on a cyan bar";
}

TEST(ShowHelpScreen, TheMonochromeVariantIsAllInAttribute7) {
    EXPECT_EQ(draw_help_screen_for_display(true), 1);
    EXPECT_SCREEN({.attributes = std::vector<std::string>(25, std::string(80, '.'))});
}

TEST(ShowHelpScreen, EndsAfterAKeyWithTheUsersScreenBack) {
    for (uint16_t equipment : {COLOUR_EQUIPMENT, MONOCHROME_EQUIPMENT}) {
        MachineSetup setup;
        setup.equipment_word = equipment;
        setup.cursor_column = 7;
        setup.cursor_row = 12;
        prepare_test_machine(setup);
        test_run.keys = "qz";
        draw_rows({"C:\\> vortanex", "the user's screen"}, 0x07);
        EXPECT_EQ(run_program({}), 1);
        EXPECT_EQ(test_run.keys_read, 1u) << "one key, not used";
        EXPECT_SCREEN({.characters = {"C:\\> vortanex", "the user's screen"}});
        EXPECT_EQ(machine.cursor_column, 7);
        EXPECT_EQ(machine.cursor_row, 11);
        EXPECT_EQ(machine.cursor_shape, CURSOR_NORMAL);
        EXPECT_EQ(machine.text_attribute, 15);
        EXPECT_EQ(test_run.console_output, "");
    }
}

// With no terminal no one would see the help screen: the forms that show it
// write the usage on standard error instead, and end with exit code 1,
// taking no key.
TEST(ShowHelpScreen, TheBinaryHeadlessWritesTheUsageAndEndsWithExitCode1) {
    TempFolder folder;
    write_bytes(folder.file("pic.pvx"), "");
    std::string usage = run_binary({"--help"}).output;
    ASSERT_EQ(usage.rfind("Usage: vortanex", 0), 0u);
    const std::vector<std::string> forms[] = {{}, {"pic.pvx"}, {"pic.pvx", "/x"}, {"pic.pvx", ""}};
    for (const auto& arguments : forms) {
        BinaryRun run = run_binary(arguments, "k", folder.path);
        EXPECT_EQ(run.exit_code, 1) << arguments.size() << " arguments";
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, usage) << arguments.size() << " arguments";
    }
}

} // namespace
