// The emulated PC text machine: its screen and cells, its files, memory and
// process, its speaker and clock, and the letter fold of its names. It knows
// nothing of terminals; machine.h holds its state.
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

// Notes a speaker or time event on the virtual clock.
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

// ---- Files ---------------------------------------------------------------------

// Last error numbers that the open-error report tells apart; every other
// value (0 included) is no condition.
constexpr int16_t ERROR_NO_SUCH_FILE = 2;
constexpr int16_t ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr int16_t ERROR_PERMISSION_DENIED = 5;
constexpr int16_t ERROR_UNCLASSIFIED = 14;
constexpr int16_t ERROR_NO_SUCH_DEVICE = 15;
constexpr int16_t ERROR_OTHER = 19;

// The file layer's last error number: 0 at start, set by every failure.
int16_t last_error_number();
// Maps a host errno onto the last error numbers above.
int16_t error_number_from_errno(int host_errno);

// Remembers the spelling under which a command-line name was typed, so that a
// file named by its upper-cased form is opened under that spelling.
void remember_typed_name(const char* typed);
// The host spelling of a name: the typed spelling when the name is the
// upper-cased form of a remembered one, else the name itself.
const char* host_file_name(const char* name);
// Whether two names are one existing file (the same file under two paths, or
// through a link).
bool names_same_file(const char* a, const char* b);

// Why the last failing file operation failed: the program's own reason where
// it has one ("refused: a link that points to no file"), else the text of the
// host's error number (errno), such as "No such file or directory".
const char* last_failure_reason();
// The name that the last open or create was given, as it was given.
const char* last_file_name();

// Opens an existing file for reading, bytes unchanged; -1 on failure.
int open_read_binary(const char* name);
// Whether open_read_binary refuses a file that is no regular file (a FIFO,
// a device, a socket) with "refused: not a regular file; a batch reads
// regular files only", as a batch's worker does: such a source may wait for
// ever. At start it does not.
void open_regular_sources_only(bool only);
// While `stop` is set, each read of a file that waits (a pipe, a FIFO, a
// device) and the wait for a FIFO's writer ask it every tenth of a second
// whether to give up: a read given up fails (ECANCELED), a wait ends. Null
// (as at start): they wait as long as it takes.
void watch_input_waits(bool (*stop)(void* context), void* context);
// Length of an open file in bytes, whole (each caller cuts it down as its
// format says); 0 for a pipe or a device, -1 on failure.
int64_t file_length(int handle);
// Whether an open file is a regular file (one that has a length).
bool is_regular_file(int handle);
// Reads up to n bytes; gives the count read, -1 on failure.
int32_t read_file(int handle, void* buffer, uint32_t n);
// Reads up to n bytes from an offset of a file that has one (a regular
// file); gives the count read (0 at its end), -1 on failure.
int32_t read_file_at(int handle, void* buffer, uint32_t n, int64_t offset);
// Writes n bytes to an open file whole; false on failure.
bool write_whole_file(int handle, const void* bytes, size_t n);
// Opens a new file without a name in the temporary folder (TMPDIR, else the
// system's), for bytes to be read again; it goes when it is closed. -1 when
// none can be had.
int open_unnamed_temporary_file();
// Closes an open file.
void close_file(int handle);
// Gives each of the three standard descriptors that is closed a stand-in on
// /dev/null that fails as a closed one does (standard input open for
// writing, standard output and error for reading: EBADF at the first use),
// so that no file or socket the program opens takes their numbers.
void hold_standard_descriptors();
// Opens standard input as a source (a handle of its own); -1 on failure,
// with the last error number set as for a failed open.
int open_standard_input();
// Waits until a pipe or a FIFO open on handle has bytes to read or has
// ended; a FIFO that no writer has opened yet waits for one. Any other file
// is not waited for.
void wait_for_input(int handle);
// While input waits are watched (watch_input_waits), waits until an open file
// has bytes to read or has ended; false (errno ECANCELED) when the watcher
// gives up first. Unwatched, returns at once.
bool wait_for_bytes(int handle);
// Reads up to n bytes from the start of an existing target, for a look at
// it: only a regular file that the link rule of create_stream lets be
// written, through the descriptor that rule checked; -1 when it is none, or
// cannot be read. The last error number is left as it was.
int32_t read_target_start(const char* name, void* buffer, uint32_t n);

// Looks a target's name up once, for a batch's worker: what the walk of
// create_stream finds there (or why it cannot be reached) is held for the
// looks at that name (names_same_file, read_target_start,
// target_changed_after) and for its create_stream, which take it instead of
// walking again, until the next hold or drop_target_lookup. With `missing`
// (the name was not in its folder when the batch read it) only its folder is
// walked: the target is made as a new file without a name (O_TMPFILE, in its
// folder) and linked in under its name once whole (linkat: the folder is
// locked once, for the link), which replaces nothing and fails, the
// name then taken (target_name_was_taken), where a file of that name came
// meanwhile; a file system without such files has the name walked then.
void hold_target_lookup(const char* name, bool missing);
// Lets the held lookup of a target go.
void drop_target_lookup();
// Whether the held target, believed missing, was found to have a file of its
// name when its new file was to be linked in.
bool target_name_was_taken();
// Whether a target is a regular file last changed after its source.
bool target_changed_after(const char* target, const char* source);

struct Stream;
// Creates or truncates a file for writing: text mode stores "\n" as CR LF.
// An existing regular file is replaced only when the stream closes well.
// Gives null on failure.
Stream* create_stream(const char* name, bool text_mode);
// Writes n bytes to a stream.
void write_stream(Stream* stream, const void* bytes, size_t n);
// Closes a stream; gives false when a write or the close failed, in which
// case the target is left as it was before the stream was created.
bool close_stream(Stream* stream);
// Closes a stream without keeping what was written to it: the target is
// left as it was before the stream was created.
void discard_stream(Stream* stream);
// From a signal handler (async-signal-safe): leaves the disk as it was before
// the open stream, if any: removes its part file, or puts the older bytes of
// a target written in place back.
void clean_up_output_from_signal();
// Whether a new stream first removes the part folders that killed runs left
// beside its target (at start: it does). A batch removes those of each of
// its folders once, before it writes, and turns this off.
void sweep_part_folders_on_create(bool sweep);
// Whether the part folder made beside a target is kept, locked and empty, for
// the next target in the same folder (a batch's worker, which so changes the
// folder of its targets once, not three times a target); turned off, the
// kept one is removed. At start it is not kept. Kept, the current folder is
// held open too, each walk of a name in it starting from that descriptor (a
// worker never changes its folder).
void keep_part_folders(bool keep);
// Removes the part folders in a folder that no running write holds: those
// that killed runs left there (the folder reached as create_stream reaches
// a target's).
void remove_part_folders_left_in(const char* folder);
// Reads the names in a folder of targets, reached as create_stream reaches a
// target's folder, handing each to `take` as it is read ("." and ".." too);
// false when it cannot be read whole, or when by its size it holds more than
// about `most_names` (nothing is read then).
bool read_folder_names(const char* folder, size_t most_names,
                       const std::function<void(const char* name)>& take);
// Whether a folder may take targets: a folder, reached under the link rule
// of create_stream (every link on its way judged as the kernel's link
// protection would judge it); false with the reason, the program's own or the
// system's, when it may not. Given `missing`, a folder that is not there is
// noted in it, and the answer is then whether its parent folder is reached
// so (the reason that of the parent): whether make_target_folder can make it.
bool reaches_target_folder(const char* folder, std::string& reason, bool* missing = nullptr);
// Makes a folder for targets where it is missing, in its parent folder
// reached under the link rule (mkdirat on the parent's descriptor, so never
// through a link the rule refuses); true when it is there then, false with
// the reason when it cannot be had.
bool make_target_folder(const char* folder, std::string& reason);
// Takes the oldest note that the file layer keeps for standard error (a
// folder of TMPDIR that failed, the older bytes that a killed run left): the
// name it concerns and what it says of it; false when none is left.
bool take_file_note(std::string& name, std::string& text);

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
