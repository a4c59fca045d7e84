// What keeps an output target safe, for the file layer (files.cpp): the links
// it may be written through, the part folders beside it, and the copies of
// its older bytes that a write in place keeps in the temporary folder.
#pragma once

#include <string>
#include <sys/stat.h>

// The folder part of a path ("." for a bare name).
std::string folder_of(const std::string& path);
// The last part of a path.
std::string last_part_of(const std::string& path);

// Follows the links of a target's name as the kernel does, where its link
// protection (fs.protected_symlinks) would follow them, whether or not that
// protection is switched on: in a sticky world-writable folder only a link
// that the user or the folder's owner owns. Gives the file to write: the
// name itself when it is no link, else the file the links lead to. False,
// errno set, when the name may not be written through: `refusal` is then the
// program's own reason, or left empty where the system's reason tells it.
bool follow_target_links(const std::string& name, std::string& file, std::string& refusal);

// Removes the part folders (.vortanex-XXXXXX) in a folder that no running
// write holds: those that a killed run left behind.
void remove_abandoned_part_folders(const std::string& folder);
// Holds a folder shared while a run's part folder is in it, and first, when
// no other run holds it, removes the part folders that killed runs left
// there: a lone run clears them, and runs side by side in a large folder
// (xargs -P over an archive) do not each read all of it. The held folder, or
// -1 where it cannot be opened (nothing is removed then).
int hold_folder_of_parts(const std::string& folder);
// Makes a new part folder in a folder and locks it for as long as the
// returned descriptor stays open, so that no other run takes it for an
// abandoned one; -1 (errno set) when none can be made. `path` is its path.
int make_part_folder(const std::string& folder, std::string& path);

// Copies every byte of one open file into another from their starts, the
// file-size limit raised to its hard limit meanwhile so that it cannot cut
// the copy short, with nothing but async-signal-safe calls; false (errno
// set) on an error.
bool copy_file_bytes(int from, int to);
// Makes a named copy of a target's bytes in the temporary folder (TMPDIR,
// else the system's), synced and locked while the returned descriptor stays
// open; -1 (errno set) when none can be made, `refusal` then the program's
// reason. A TMPDIR that fails is named in a note, and the system's
// temporary folder is taken instead. `path` is the copy's path.
int keep_older_bytes(int target_fd, const struct stat& target, std::string& path,
                     std::string& refusal);
// Settles the copies of a target's older bytes that runs killed while
// writing it in place left behind: those that the target does not need (made
// only in part before the target was touched, empty for a minute, or holding
// what the target holds) are removed, and every other is named in a note,
// for the user to take back.
void settle_older_bytes_of_killed_runs(const std::string& target_file, const struct stat& target,
                                       const char* name);

// Keeps a note for standard error: the name it concerns and what it says.
void add_file_note(const std::string& name, const std::string& text);
