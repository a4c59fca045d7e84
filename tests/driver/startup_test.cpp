// Start-up: the refusals in their order, the exit hook, the choice of the
// screen segment, and the mode table (a second argument of three characters
// that starts like a show option is a conversion target).
#include "driver/saved_screen.h"
#include "driver/startup.h"
#include "files/files.h"
#include "support/screen_picture.h"
#include "support/test_machine.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// One start-up that must end before a mode begins: the machine it runs on, its arguments, and the
// exact text and code it ends with.
struct RefusalCase {
    const char* what;
    MachineSetup setup;
    std::vector<std::string> arguments;
    std::string printed;
    // Not 1 throughout: the refusal of 40 columns ends with 0.
    int exit_code;
};

// GoogleTest finds this function by its name and argument types, and prints the label in a failure
// instead of the bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.what;
}

class StartupRefusal : public ::testing::TestWithParam<RefusalCase> {};

MachineSetup with_dos(unsigned major, unsigned minor) {
    MachineSetup setup;
    setup.dos_major = major;
    setup.dos_minor = minor;
    return setup;
}

MachineSetup with_columns(uint8_t columns) {
    MachineSetup setup;
    setup.columns = columns;
    return setup;
}

TEST_P(StartupRefusal, PrintsItsMessageAndEndsBeforeTheScreenIsSaved) {
    const RefusalCase& c = GetParam();
    prepare_test_machine(c.setup);
    machine.cursor_shape = CURSOR_HIDDEN; // the exit hook must set the normal shape
    // A copy, as the run works on machine.video itself.
    std::vector<uint8_t> before(machine.video);

    EXPECT_EQ(run_program(c.arguments), c.exit_code);
    EXPECT_EQ(test_run.console_output, c.printed);
    EXPECT_EQ(machine.cursor_shape, CURSOR_NORMAL);
    // With no copy taken, nothing is put back at exit, so the comparison below sees whatever the
    // run itself drew.
    EXPECT_EQ(saved_screen.copy, nullptr);
    EXPECT_EQ(machine.video, before) << "nothing may be drawn before the screen is saved";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupRefusal,
    ::testing::Values(
        RefusalCase{"dos_2_11",
                    with_dos(2, 11),
                    {"PIC.PVX", "/C"},
                    "\nDOS v2.11 is NOT supported by VORTANEX!",
                    1},
        RefusalCase{"dos_1_0", with_dos(1, 0), {}, "\nDOS v1.0 is NOT supported by VORTANEX!", 1},
        RefusalCase{"forty_columns",
                    with_columns(40),
                    {"PIC.PVX", "/C"},
                    "\nVORTANEX refuses to run in 40 column\nmode!\n",
                    0},
        RefusalCase{"forbidden_first",
                    MachineSetup{},
                    {"GAME.EXE"},
                    "\nVORTANEX refuses to use, create, or mess with \"GAME.EXE\"!\n",
                    1},
        RefusalCase{"forbidden_second_lower_case",
                    MachineSetup{},
                    {"pic.pvx", "game.com"},
                    "\nVORTANEX refuses to use, create, or mess with \"GAME.COM\"!\n",
                    1},
        RefusalCase{"forbidden_first_of_two",
                    MachineSetup{},
                    {"A.ZIP", "B.ARJ"},
                    "\nVORTANEX refuses to use, create, or mess with \"A.ZIP\"!\n",
                    1}),
    [](const auto& p) { return std::string(p.param.what); });

TEST(Startup, DosVersionIsCheckedBeforeTheColumnsAndTheNames) {
    // Three reasons to refuse at once. The DOS message with code 1 has to win; the width check
    // would print its own text and end with 0.
    MachineSetup setup = with_dos(2, 0);
    setup.columns = 40;
    prepare_test_machine(setup);
    EXPECT_EQ(run_program({"GAME.EXE"}), 1);
    EXPECT_EQ(test_run.console_output, "\nDOS v2.0 is NOT supported by VORTANEX!");
}

TEST(Startup, OtherWidthsThanFortyColumnsAreAccepted) {
    // The width 64 shows that 40 itself is refused and not whatever is below 80. Without arguments
    // the run then reaches help mode, which ends with 1.
    for (uint8_t columns : {80, 132, 64}) {
        prepare_test_machine(with_columns(columns));
        EXPECT_EQ(run_program({}), 1) << "help mode at " << int(columns) << " columns";
        EXPECT_EQ(test_run.console_output, "");
    }
}

TEST(Startup, SameNamesAreRefusedWithoutTouchingTheScreen) {
    prepare_test_machine();
    draw_rows({"the user's screen"}, 0x1E);
    std::vector<uint8_t> before(machine.video);
    // An unusual place, so that a run which moved the cursor would not end there by chance.
    machine.cursor_column = 7;
    machine.cursor_row = 9;
    // The names differ in case alone, and neither file is created here, so the refusal rests on
    // the names.
    EXPECT_EQ(run_program({"pic.pvx", "PIC.PVX"}), 1);
    EXPECT_EQ(test_run.console_output, "\nVORTANEX refuses to overwrite your original file!\n\n");
    EXPECT_EQ(machine.video, before);
    EXPECT_EQ(machine.cursor_column, 7);
    EXPECT_EQ(machine.cursor_row, 9);
}

TEST(Startup, ANameThatIsTheSourceFileUnderAnotherPathIsRefused) {
    TempFolder folder;
    write_bytes(folder.file("pic.txt"), "@1F@original\r\n");
    // A comparison of names would let both links pass, so the refusal has to find out which file a
    // name leads to.
    ASSERT_EQ(::link("pic.txt", "hard.txt"), 0);
    ASSERT_EQ(::symlink("pic.txt", "soft.txt"), 0);
    for (const char* target : {"./pic.txt", "hard.txt", "soft.txt"}) {
        prepare_test_machine();
        EXPECT_EQ(run_program({"pic.txt", target}), 1) << target;
        EXPECT_EQ(test_run.console_output,
                  "\nVORTANEX refuses to overwrite your original file!\n\n")
            << target;
    }
    // Shows that none of the three runs emptied or rewrote the source before it refused.
    EXPECT_EQ(read_bytes(folder.file("pic.txt")), "@1F@original\r\n");
}

// The bits that decide are 0x0030 together: 0x0010 or 0x0020 alone still means colour, and 0xFFFF
// shows that the other bits do not count.
TEST(Startup, MonochromeOnlyWhenBothEquipmentBitsAreSet) {
    struct {
        uint16_t equipment;
        uint16_t segment;
        BuiltInScreen screen;
    } cases[] = {{0x0000, COLOUR_SEGMENT, BuiltInScreen::COLOUR},
                 {0x0010, COLOUR_SEGMENT, BuiltInScreen::COLOUR},
                 {0x0020, COLOUR_SEGMENT, BuiltInScreen::COLOUR},
                 {0x0030, MONOCHROME_SEGMENT, BuiltInScreen::MONOCHROME},
                 {0xFFFF, MONOCHROME_SEGMENT, BuiltInScreen::MONOCHROME}};
    for (const auto& c : cases) {
        MachineSetup setup;
        setup.equipment_word = c.equipment;
        prepare_test_machine(setup);
        run_program({});
        EXPECT_EQ(machine.screen_segment, c.segment) << std::hex << c.equipment;
        // The same choice asked for directly, so that a failure tells the choice itself from what
        // start-up stores in the machine.
        StartupValues values = choose_display(c.equipment);
        EXPECT_EQ(values.screen_segment, c.segment) << std::hex << c.equipment;
        EXPECT_EQ(values.colour_display, c.segment == COLOUR_SEGMENT);
        EXPECT_EQ(values.built_in_screen, c.screen);
    }
}

TEST(Startup, NamesAreUpperCasedButRememberedAsTyped) {
    prepare_test_machine();
    // This run is refused for its equal names, yet by then they are remembered. Both become
    // PIC.PVX, and the lookup gives the first one typed; a name that was not on the command line
    // comes back unchanged.
    run_program({"pic.pvx", "PIC.PVX"});
    EXPECT_STREQ(host_file_name("PIC.PVX"), "pic.pvx");
    EXPECT_STREQ(host_file_name("OTHER.PVX"), "OTHER.PVX");
}

TEST(StartupModes, SlashCXIsAConversionToATargetNamedSlashCX) {
    TempFolder folder;
    write_bytes(folder.file("pic.txt"), "@1F@AB\r\n");
    prepare_test_machine();
    // Forces the failure whatever rights the tests run with; an administrator could really create
    // /CX.
    fault_seams.create_errno = EACCES; // nothing is created at the root
    EXPECT_EQ(run_program({"pic.txt", "/cx"}), 1);
    EXPECT_EQ(test_run.console_output,
              "\n\nERROR opening outputfile /CX...\n\nVORTANEX terminated.\n\n");
    EXPECT_SCREEN({.characters = {"AB"}}) << "the drawn source stays on the screen";
}

// (Help mode in the binary is ShowHelpScreen.TheBinaryShowsItHeadlessAndEndsWithExitCode1.)
TEST(StartupBinary, HeadlessRefusals) {
    // The refusals once more through the built program, run inside the folder. There is no pic.pvx
    // in it, so that refusal needs no file.
    TempFolder folder;
    write_bytes(folder.file("pic.txt"), "@1F@keep me\r\n");
    struct {
        std::vector<std::string> arguments;
        std::string output;
        int exit_code;
    } cases[] = {
        {{"GAME.EXE"}, "\nVORTANEX refuses to use, create, or mess with \"GAME.EXE\"!\n", 1},
        {{"pic.pvx", "PIC.PVX"}, "\nVORTANEX refuses to overwrite your original file!\n\n", 1},
        {{"pic.txt", "./pic.txt"}, "\nVORTANEX refuses to overwrite your original file!\n\n", 1},
    };
    for (const auto& c : cases) {
        BinaryRun run = run_binary(c.arguments, "", folder.path);
        EXPECT_EQ(run.exit_code, c.exit_code);
        EXPECT_EQ(run.output, c.output);
    }
    EXPECT_EQ(read_bytes(folder.file("pic.txt")), "@1F@keep me\r\n");
}

} // namespace
