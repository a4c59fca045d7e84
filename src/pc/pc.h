// The emulated PC text machine: its screen and cells, memory and process,
// its speaker and clock, and the letter fold of its names. It knows nothing
// of terminals or files; machine.h holds its state.
#pragma once

#include "pc/screen_view.h"
#include "pc/text_screen.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// ---- Screen ---------------------------------------------------------------

constexpr uint16_t MONOCHROME_SEGMENT = 0xB000;
constexpr uint16_t COLOUR_SEGMENT = 0xB800;
constexpr int CURSOR_HIDDEN = 0;
constexpr int CURSOR_NORMAL = 2;

struct ScreenGeometry {
    uint8_t rows;
    uint8_t columns;
    int cursor_column; // from 1
    int cursor_row;    // from 1
};

// Rows and columns of the text mode and the cursor position, counted from 1.
ScreenGeometry get_screen_geometry();
// Moves the cursor (from 1); a position off the screen is ignored.
void set_cursor_position(int column, int row);
// Sets the cursor shape: CURSOR_HIDDEN or CURSOR_NORMAL.
void set_cursor_shape(int shape);
// Sets the attribute with which clear_screen fills the screen.
void set_text_attribute(uint8_t attribute);
// Fills the screen with blanks in the text attribute and homes the cursor.
void clear_screen();

// Sets the text mode's rows and columns (the mode a real console is in at
// start); video memory grows to hold it.
void set_screen_geometry(uint8_t rows, uint8_t columns);
// Selects the screen segment through which screen_buffer() is reached.
void select_screen_segment(uint16_t segment);
// The video memory at offset 0 of a segment.
uint8_t* video_memory(uint16_t segment);
// How many bytes of video memory may be read or written from offset 0.
size_t video_memory_bytes();
// The screen buffer: video memory at offset 0 of the selected screen segment.
uint8_t* screen_buffer();
// Number of cells on the screen: rows x columns.
size_t screen_cells();
// Stores one cell at a cell index; cells beyond the screen are dropped.
// Gives false when the cell was dropped. Every stored cell is counted.
bool store_cell(size_t cell_index, uint8_t character, uint8_t attribute);

// The screen buffer as a picture: rows x columns of the text mode, every
// cell stored into it counted (cells_stored).
ScreenView screen_view();
// The screen buffer as a text screen that a console draws on: its view, the
// cursor, its cells' 24-bit colours and, while they are kept, the rows that
// scroll off its top. A console that moves the cursor sets it back with
// set_cursor_position.
TextScreen get_text_screen();
// Loads the cell at a cell index of the screen buffer; a cell beyond video
// memory reads as character 0 in attribute 0.
Cell load_cell(size_t cell_index);
// Copies n bytes so that the result is that of a copy from the lowest
// address up (an overlap with the source ahead of the destination carries
// each byte forward).
void copy_bytes(uint8_t* destination, const uint8_t* source, size_t n);
// Fills n bytes with one value.
void fill_bytes(uint8_t* destination, uint8_t value, size_t n);
// Moves every row of the screen up by one, with its 24-bit colours; the
// bottom row is left as it was. While scrolled rows are kept, the top row is
// kept before it is lost.
void scroll_screen_up_one_row();
// Keeps, from now on, every row that scrolls off the top of the screen, up
// to `most_rows` of them (those kept before are let go; those past the most
// are let go and counted), with room made at once for `room_rows` rows and a
// screen more, so that keeping them never copies them.
void start_keeping_scrolled_rows(size_t room_rows, size_t most_rows = SIZE_MAX);
// Hands over the rows kept since start_keeping_scrolled_rows, in order, each
// of the screen's width (cells, two bytes each, and their colours), and
// keeps no more.
KeptRows take_scrolled_rows();
// Gives the room of rows handed over back, for the next rows kept (the larger
// room of the two is kept, empty; a reset of the machine keeps it too).
void keep_scrolled_rows_room(std::vector<uint8_t> room);
// The rows kept so far, in order, as they go on being kept (for a look at a
// drawing while it is drawn).
const KeptRows& kept_scrolled_rows();
// How many cells have been stored since start: by store_cell and
// clear_screen, and by the block copy and the fill into video memory.
uint64_t cells_stored();

// ---- Speaker and clock -------------------------------------------------------

// One sound or time event, stamped with the virtual clock.
struct MachineEvent {
    enum Kind { TONE_ON, TONE_OFF, DELAY, SLEEP } kind;
    unsigned value; // Hz for TONE_ON, ms for DELAY, s for SLEEP
    uint64_t at_ms; // virtual clock when it happened
};

// Notes a speaker or time event on the virtual clock, for the record that a
// test keeps (DeviceStandIns).
void record_machine_event(MachineEvent::Kind kind, unsigned value);
// Moves the virtual clock on.
void advance_clock_ms(uint64_t elapsed_ms);

// ---- Machine -------------------------------------------------------------------

struct DosVersion {
    unsigned major;
    unsigned minor;
};
DosVersion get_dos_version();
// BIOS equipment word; bits 4-5 the initial video mode (both set: 80 x 25 mono).
uint16_t get_equipment_word();

// ---- Memory and process ------------------------------------------------------

// Allocates a heap block; null on failure and for size 0.
void* allocate_block(uint32_t size);
// Frees a heap block (null is ignored).
void free_block(void* block);
// Reads a decimal number: leading white space, one sign, digits; no digits give 0.
int32_t decimal_to_long(const char* text);
// Registers a process-exit hook; hooks run last registered first.
void register_exit_hook(void (*hook)());
// Ends the process with an exit code, after running the exit hooks.
[[noreturn]] void exit_process(int code);
// From an exit hook: the run ends with exit code 1 where it would have ended
// with 0 (it lost what it was to give, a message that standard output did
// not take).
void fail_ending_run();

// ---- Names -----------------------------------------------------------------------

// Folds the letters a to z onto A to Z, leaving every other byte alone.
uint8_t fold_letter(uint8_t c);
// Upper-cases the letters a to z of a name in place.
void upper_case_in_place(char* name);
// Compares two strings, folding only the letters a to z onto A to Z.
bool equal_ignoring_case(const char* a, const char* b);
