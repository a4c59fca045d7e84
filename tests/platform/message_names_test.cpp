// Names that carry control characters, in every message that prints a name,
// whatever standard output is, and in the lines of standard error: each
// control character of the name (C0, line ends among them, DEL and C1) and
// each byte that is no part of a whole, shortest-form UTF-8 character (a
// code page 437 byte, an overlong form, a surrogate, a code point past
// U+10FFFF) is shown as '?', and every other byte of the message is what it
// was.
#include "support/memory_terminal.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A title, a colour, a bell, line ends, a tab and DEL, then a code page 437
// byte (0x82, e acute), a UTF-8 e acute, a UTF-8 C1 control (CSI), an
// overlong CSI, a code point past U+10FFFF and a surrogate.
const std::string HOSTILE = "\x1b]2;pwned\a\x1b[31mred\n\r\t\x7f\x82\xc3\xa9\xc2\x9b"
                            "\xe0\x82\x9b\xf4\x90\x80\x80\xed\xa0\x80";
// The same upper-cased, as every message shows it.
const std::string SHOWN = "?]2;PWNED??[31MRED?????\xc3\xa9?"
                          "??????????";
// The bytes of HOSTILE that no message or line of standard error may carry.
const std::vector<std::string> UNSHOWN = {"\x1b",     "\a",       "\x7f",     "\x82\xc3",
                                          "\xc2\x9b", "\xe0\x82", "\xf4\x90", "\xed\xa0"};

struct NameCase {
    const char* what;
    std::vector<std::string> arguments;
    std::string message; // standard output, on a pipe or in a file
};

// Every message that names a file.
std::vector<NameCase> name_cases() {
    return {
        {"a refused name",
         {"x" + HOSTILE + ".exe", "/c"},
         "\nVORTANEX refuses to use, create, or mess with \"X" + SHOWN + ".EXE\"!\n"},
        {"a display-file target that cannot be created",
         {"pic.txt", "/nonexistent/" + HOSTILE + ".pvx"},
         "\nUnable to open output file /NONEXISTENT/" + SHOWN + ".PVX!"},
        {"a colour-code text target that cannot be created",
         {"pic.txt", "/nonexistent/" + HOSTILE + ".txt"},
         "\n\nERROR opening outputfile /NONEXISTENT/" + SHOWN +
             ".TXT...\n\nVORTANEX terminated.\n\n"},
        {"a target that cannot be written",
         {"pic.txt", "full" + HOSTILE + ".pvx"},
         "\nVORTANEX was unable to write output file FULL" + SHOWN + ".PVX!\n"},
    };
}

} // namespace

TEST(MessageNames, ANamesUnsafeBytesAreQuestionMarksOnAPipeAndInAFile) {
    TempFolder folder;
    write_bytes("pic.txt", "@1F@a picture\r\n");
    ASSERT_EQ(::symlink("/dev/full", ("full" + HOSTILE + ".pvx").c_str()), 0);
    for (const NameCase& c : name_cases()) {
        BinaryRun piped = run_binary(c.arguments, "", folder.path);
        EXPECT_EQ(piped.exit_code, 1) << c.what;
        EXPECT_EQ(piped.output, c.message) << c.what << ", standard output a pipe";
        EXPECT_NE(piped.errors, "") << c.what;
        for (const std::string& bytes : UNSHOWN)
            EXPECT_EQ(piped.errors.find(bytes), std::string::npos)
                << c.what << ": " << piped.errors;

        // The names reach the shell through the environment, as they are.
        ::setenv("FIRST_NAME", c.arguments[0].c_str(), 1);
        ::setenv("SECOND_NAME", c.arguments[1].c_str(), 1);
        std::string command = "cd '" + folder.path +
                              "' && setsid '" VORTANEX_BINARY
                              "' \"$FIRST_NAME\" \"$SECOND_NAME\" >printed.txt 2>/dev/null "
                              "</dev/null";
        EXPECT_NE(std::system(command.c_str()), 0) << c.what;
        EXPECT_EQ(read_bytes("printed.txt"), c.message) << c.what << ", standard output a file";
    }
    ::unsetenv("FIRST_NAME");
    ::unsetenv("SECOND_NAME");
}

TEST(MessageNames, ANamesLineEndsAreQuestionMarksOnATerminal) {
    TempFolder folder;
    prepare_test_machine();
    open_memory_terminal(MemoryTerminal{});
    EXPECT_EQ(run_program({"x" + HOSTILE + ".exe", "/c"}), 1);
    // Nothing shown yet: the refusal reaches the terminal where its cursor
    // stands, each of the message's own line ends as CR LF, the name as on a
    // pipe.
    EXPECT_EQ(memory_terminal.output,
              "\r\nVORTANEX refuses to use, create, or mess with \"X" + SHOWN + ".EXE\"!\r\n");
    prepare_test_machine(); // lets go of the memory terminal
}
