// What keeps an output target safe, for the file layer (files.cpp): the way
// to it walked once under the link rule, its file checked where it is opened,
// the part folders beside it, the older target's attributes, and the copies
// of its older bytes that a write in place keeps in the temporary folder.
#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

// A target as the walk to it found it: its folder and its name there, held
// open, and the file of that name when there is one. Every later step works
// on these descriptors, never on the name again.
struct TargetPlace {
    int folder_fd = -1;  // its folder (O_PATH); -1 for a pipe or a socket reached through /proc
    std::string last;    // its name in that folder
    int file_fd = -1;    // the file there (O_PATH, never a link); -1 when there is none yet
    struct stat file {}; // that file's status, as the walk found it
};

// Walks a target's name one part at a time (openat with O_NOFOLLOW on the
// folder reached so far), judging every link on the way, in the folders as
// in the last part, as the kernel's link protection (fs.protected_symlinks)
// would, whether or not it is switched on: in a sticky world-writable folder
// only a link that the user or the folder's owner owns is followed. A last
// part that is a link is followed to the file it leads to; one that points to
// no file is refused. False, errno set, when the name may not be written
// through: `refusal` is then the program's own reason, or left empty where
// the system's reason tells it.
bool reach_target(const std::string& name, TargetPlace& place, std::string& refusal);
// Holds the current folder open, or lets it go: a process that does not
// change its folder (a batch's worker) has each walk of a name in it start
// from a copy of that descriptor, not from a look at ".", which every worker
// would make of the one folder at once.
void hold_current_folder(bool hold);
// Walks the folder of a target's name as reach_target does, and stops there:
// the place holds the folder and the last part, which is not looked up (no
// file, whatever the folder holds). A name that ends in a folder is walked
// whole, as by reach_target.
bool reach_target_folder(const std::string& name, TargetPlace& place, std::string& refusal);
// Closes what a walk held open.
void leave_target(TargetPlace& place);
// Opens the file of a place (open(2) flags, never O_CREAT or O_TRUNC) as the
// very file that the walk checked: through its own descriptor, and checked
// again after the open (device, inode, type, owner, link count); -1 (errno
// set; EAGAIN when the file changed meanwhile) when it cannot be had.
int open_checked_file(const TargetPlace& place, int flags);
// Whether the user may write the file of a place.
bool may_write_checked_file(const TargetPlace& place);
// Reaches a folder by a path under the same link rule (every link on the
// way judged, the last one too): the folder (O_PATH), or -1 (errno set,
// `refusal` as for reach_target) when it cannot be had.
int reach_folder(const std::string& path, std::string& refusal);
// Opens a folder so reached for reading its entries and holding its lock.
int open_folder_by_rule(const std::string& path, std::string& refusal);

// Removes the part folders (.vortanex-XXXXXX) of the user's in an open
// folder that no running write holds: those that killed runs left behind,
// whatever they hold.
void remove_abandoned_part_folders(int folder_fd);
// Holds a target's folder shared while a run's part folder is in it, and
// first, when no other run holds it, removes the part folders that killed
// runs left there: a lone run clears them, and runs side by side in a large
// folder (xargs -P over an archive) do not each read all of it. The held
// folder, or -1 where it cannot be read (nothing is removed then).
int hold_folder_of_parts(int folder_fd);
// Makes a new part folder in a folder and locks it for as long as the
// returned descriptor stays open, so that no other run takes it for an
// abandoned one; -1 (errno set) when none can be made. `name` is its name in
// the folder.
int make_part_folder(int folder_fd, std::string& name);
// Whether a part folder is still in its folder under its name (not removed,
// not moved away).
bool part_folder_is_there(int folder_fd, const std::string& name, int part_fd);

// Gives a new file the extended attributes of the file it replaces (its
// ACL among them), and drops those it got that the older file has not (an
// ACL its folder gives new files); false (errno EPERM) when one of them
// cannot be read or given.
bool keep_extended_attributes(const TargetPlace& older, int fd);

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
// writing it in place left behind: those that the target (open on
// target_fd) does not need (made only in part before the target was touched,
// empty for a minute, or holding what the target holds) are removed, and
// every other is named in a note, for the user to take back.
void settle_older_bytes_of_killed_runs(int target_fd, const struct stat& target, const char* name);

// Keeps a note for standard error: the name it concerns and what it says.
void add_file_note(const std::string& name, const std::string& text);
