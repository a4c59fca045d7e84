// The emulated PC text machine: all of its state in one struct. The program
// sees it only through pc.h; tests set it up and observe it here.
#pragma once

#include "pc/fault_seams.h"
#include "pc/pc.h"

#include <cstdint>
#include <string>
#include <vector>

// Thrown by exit_process when Machine::exit_throws is set, so that a test can
// watch the end of the process without ending the test runner.
struct ProcessExit {
    int code;
};

struct Machine {
    // Text mode and adapter.
    uint8_t rows = 25;
    uint8_t columns = 80;
    unsigned dos_major = 5;
    unsigned dos_minor = 0;
    uint16_t equipment_word = 0x0020; // bits 5-4 = 10: 80 x 25 colour
    uint16_t screen_segment = COLOUR_SEGMENT;

    // Video memory and cursor.
    std::vector<uint8_t> video;
    int cursor_column = 1;
    int cursor_row = 1;
    int cursor_shape = 2;
    uint8_t text_attribute = 7;
    uint64_t cells_stored = 0; // by store_cell, since start
    // The 24-bit colours that today's colour codes gave the screen's cells.
    TrueColourCells true_colours;
    // The rows that scrolled off the top of the screen since they were first
    // kept, in order, each of the screen's width, with their colours.
    bool keeping_scrolled_rows = false;
    KeptRows scrolled_rows;

    // Keyboard: when keys_scripted, keys are taken from `keys` and the end of
    // the script counts as a key; otherwise a key is a byte of standard input.
    bool keys_scripted = false;
    std::string keys;
    size_t keys_read = 0;

    // Sound and time: whether waits really wait, and the virtual clock.
    bool real_time = false;
    uint64_t clock_ms = 0;
    std::vector<MachineEvent> events;

    // Standard output and standard error: everything the program printed on
    // its console (messages and ANSI text) and its lines on standard error;
    // when captured (tests), they are kept here only.
    std::string console_output;
    std::string error_output;
    bool output_captured = false;

    // Files.
    bool sweeps_part_folders = true;   // a new stream first removes those killed runs left
    bool regular_sources_only = false; // a source that is no regular file is refused (a batch)
    // Asked while a read or the wait for a FIFO's writer waits: whether to give up.
    bool (*stop_input_wait)(void* context) = nullptr;
    void* stop_input_context = nullptr;
    int16_t last_error = 0;
    int last_errno = 0;         // the host's errno behind last_error
    std::string last_file_name; // the name the last open or create was given
    std::vector<std::string> typed_names;
    // The program's own reason for the last failure, when it has one, and the
    // notes kept for standard error: a name and what is said of it.
    std::string last_failure_text;
    std::vector<std::pair<std::string, std::string>> file_notes;

    // Process.
    std::vector<void (*)()> exit_hooks;
    bool exit_throws = false;
    int exit_code = -1;
};

// The one machine.
extern Machine machine;

// Everything a test sets up before a run.
struct MachineSetup {
    uint8_t rows = 25;
    uint8_t columns = 80;
    unsigned dos_major = 5;
    unsigned dos_minor = 0;
    uint16_t equipment_word = 0x0020;
    int cursor_column = 1;
    int cursor_row = 1;
    uint8_t fill_character = 0x20;
    uint8_t fill_attribute = 0x07;
    std::string keys;
};

// Resets the machine to a fresh headless state: the setup's screen, the
// cursor where it says, the text attribute that under the cursor, nothing
// printed, no exit hook.
void reset_machine(const MachineSetup& setup = MachineSetup{});
