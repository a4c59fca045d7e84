// The mode table: a second argument of three characters that starts like a
// show option is a conversion target.
#include "support/screen_picture.h"
#include "support/test_machine.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {

TEST(StartupModes, SlashCXIsAConversionToATargetNamedSlashCX) {
    TempFolder folder;
    write_bytes(folder.file("pic.txt"), "@1F@AB\r\n");
    prepare_test_machine();
    machine.forced_create_failure = EACCES; // nothing is created at the root
    EXPECT_EQ(run_program({"pic.txt", "/cx"}), 1);
    EXPECT_EQ(machine.console_output,
              "\n\nERROR opening outputfile /CX...\n\nVORTANEX terminated.\n\n");
    EXPECT_SCREEN({.characters = {"AB"}}) << "the drawn source stays on the screen";
}

} // namespace
