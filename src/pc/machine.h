// The emulated PC text machine: all of its state in one struct. The program
// sees it only through pc.h; tests set it up, put their stand-ins in place of
// its devices and observe it here.
#pragma once

#include "pc/fault_seams.h"
#include "pc/pc.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Where the program's printed bytes go: its console (the messages for
// standard output, the text its console draws, standard output's own bytes)
// or standard error.
enum class OutputStream { CONSOLE, ERROR };

// What a test puts in place of the process's own devices, after
// reset_machine (tests/support installs them; the program installs none).
// Where one is null, the real device serves.
struct DeviceStandIns {
    // The keyboard: the next key (0 to 255), or -1 once no more will come;
    // a key is then always at hand, whatever shows the machine.
    int (*read_key)() = nullptr;
    // Takes every byte printed, in place of standard output and standard
    // error: nothing reaches the descriptors.
    void (*take_output)(OutputStream stream, const char* bytes, size_t n) = nullptr;
    // The record of the speaker and the clock: takes each tone and wait, and
    // while it is set nothing is waited for really: the clock is the
    // machine's own, which the waits move on.
    void (*record_event)(const MachineEvent& event) = nullptr;
    // Ends the run in place of the process's end, once the exit hooks have
    // run (a test's throws); the process ends if it returns.
    void (*end_process)(int code) = nullptr;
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

    // Time: the machine's own clock, which its waits move on (where nothing
    // waits for real it is the clock of the run).
    uint64_t clock_ms = 0;

    // The bytes printed on its console so far (messages for standard output,
    // the text its console draws, standard output's own bytes).
    uint64_t console_bytes = 0;

    // Process.
    std::vector<void (*)()> exit_hooks;
    int exit_code = -1;

    // What a test put in place of the devices.
    DeviceStandIns stand_ins;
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
};

// Resets the machine to a fresh headless state: the setup's screen, the
// cursor where it says, the text attribute that under the cursor, nothing
// printed, no exit hook, no stand-ins.
void reset_machine(const MachineSetup& setup = MachineSetup{});
