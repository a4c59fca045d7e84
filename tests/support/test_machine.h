// Helpers for tests: runs of the program on the emulated machine, its cells,
// display files, temporary folders and runs of the real binary. Pictures of
// the screen are in support/screen_picture.h.
#pragma once

#include "pc/machine.h"
#include "platform/platform.h"

#include <cstdint>
#include <string>
#include <vector>

// Thrown where the process would end, so that a test can watch the end of a
// run without ending the test runner.
struct ProcessExit {
    int code;
};

// What the test's stand-ins for the devices took and give: the keys the
// keyboard gives in turn (their end counts as a key), everything printed on
// the console and on standard error, and each tone and wait.
struct TestRun {
    std::string keys;
    size_t keys_read = 0;
    std::string console_output;
    std::string error_output;
    std::vector<MachineEvent> events;
};
// The stand-ins' record of the test's run.
extern TestRun test_run;

// Makes every piece of program state as a fresh process has it, for a test:
// the machine as the setup says (headless), with the test's stand-ins in
// place of its devices (the keys of test_run, the console and standard error
// kept in test_run, exit by ProcessExit, the virtual clock), the console and
// the saved screen.
void prepare_test_machine(const MachineSetup& setup = MachineSetup{});
// Puts the test's stand-ins in place of the machine's devices (as
// prepare_test_machine does), test_run as a fresh run has it.
void install_test_stand_ins();
// Runs a body that ends the process (exit_process) and gives its exit code;
// -1 when the body returns instead.
template <typename Body> int catch_exit_code(Body body) {
    try {
        body();
    } catch (const ProcessExit& end) {
        return end.code;
    }
    return -1;
}
// Reads the command line (arguments after the program's name are argv[1] to
// argv[argc - 1]) and runs the program on it, as main does once the machine
// is prepared; it ends the run and never returns.
[[noreturn]] void run_vortanex(int argc, char** argv);
// Runs the program with these arguments (without the program's name) on the
// machine as the test prepared it; gives the exit code.
int run_program(const std::vector<std::string>& arguments);

// The attributes of one row's first `cells` cells (row from 0), as two hex
// digits a cell, for notations that write attributes in hex; a test that
// expects a screen pictures it (support/screen_picture.h).
std::string attribute_row(size_t row, size_t cells);
// Character and attribute of the cell at row, column (from 0).
uint8_t cell_character(size_t row, size_t column);
uint8_t cell_attribute(size_t row, size_t column);
// Fills the screen with text rows in one attribute (rows padded with blanks).
void draw_rows(const std::vector<std::string>& rows, uint8_t attribute);

// The row that prepare_users_screen() draws on the user's screen.
constexpr const char* USERS_ROW = "the user's screen";
// A test machine whose user's screen holds USERS_ROW in attribute 7 on its
// top row, with the cursor on row 5, so that a test can see it come back.
void prepare_users_screen();
// The ten bytes of the display header, as a string.
std::string display_header();
// A display file: the header, then these record bytes.
std::string display_file_with(const std::vector<uint8_t>& records);
// A display file: the header, then one literal record for each character,
// all in one attribute.
std::string display_file_of(const std::string& characters, uint8_t attribute);
// The 2000 cells (4000 bytes) that a display file's records draw on cells of
// 0x2A in 0x2A: the screen that the file reads back as.
std::string display_file_cells(const std::string& file);
// count copies of a piece of bytes (a record, a cell, a line end).
std::string repeat_bytes(const std::string& piece, size_t count);

// A fresh folder that the test works in; it is removed afterwards.
struct TempFolder {
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string path;
    std::string previous;
    std::string file(const std::string& name) const { return path + "/" + name; }
};

// Whole-file helpers.
void write_bytes(const std::string& path, const std::string& bytes);
std::string read_bytes(const std::string& path);
bool file_exists(const std::string& path);
// The names in a folder other than . and .., sorted; none when it cannot be read.
std::vector<std::string> folder_entries(const std::string& path = ".");

// The sound and time events so far, one line each ("tone_on 250 at 0 ms").
std::vector<std::string> event_log();

// A run of the real binary, with no controlling terminal.
struct BinaryRun {
    int exit_code = -1;
    std::string output; // standard output
    std::string errors; // standard error
};
BinaryRun run_binary(const std::vector<std::string>& arguments, const std::string& input = "",
                     const std::string& folder = "");
// Writes as much of `bytes` to a child's standard input (a pipe) as it takes
// and gives the count written. A child that has ended, or closed its input,
// takes nothing: the write fails with EPIPE and its SIGPIPE is taken here,
// so it never ends the test program.
size_t write_child_input(int fd, const char* bytes, size_t n);
