// The file layer: files opened by name under the spelling typed, with the
// last error number and the program's own reasons; standard input and the
// waits for a pipe's or a FIFO's bytes; output streams that replace a target
// only once all is written (a part folder beside it, or in place with the
// older bytes kept), and the folders of targets reached under the link rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Starts the file layer afresh, as a process starts with it: no last error,
// no typed names, no notes, part folders swept, any source opened.
void reset_file_layer();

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
// walked, and the name is not looked up before the new file (made without a
// name, as every new target is) is linked in under it. The link fails, the
// name then taken (target_name_was_taken), where a file of that name came
// meanwhile; a file system without files of no name has the name walked then.
void hold_target_lookup(const char* name, bool missing);
// Lets the held lookup of a target go.
void drop_target_lookup();
// Whether the new file of the held target found its name taken when it was
// to be linked in.
bool target_name_was_taken();
// Whether a target is a regular file last changed after its source.
bool target_changed_after(const char* target, const char* source);

struct Stream;
// Creates or truncates a file for writing: text mode stores "\n" as CR LF.
// An existing regular file is replaced only when the stream closes well; a
// new one is made without a name and linked in once whole, which fails (the
// target refused as changed) where a file came under its name meanwhile.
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
