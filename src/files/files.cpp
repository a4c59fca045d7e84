// Files of the emulated machine: binary reads with the last error number, and
// output streams that replace an existing file only once all is written.
#include "files/files.h"

#include "files/file_state.h"
#include "files/target_files.h"
#include "pc/fault_seams.h"
#include "pc/pc.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Records a failed file operation in the last error number, with the
// program's own reason for it when it has one.
void fail_with(int host_errno, const std::string& reason = {}) {
    file_state.last_error = error_number_from_errno(host_errno);
    file_state.last_errno = host_errno;
    file_state.last_failure_text = reason;
}

// The reason of a source that a batch refuses because it could wait for ever.
constexpr char NOT_A_REGULAR_SOURCE[] =
    "refused: not a regular file; a batch reads regular files only";
// True when a name is the upper-cased form of a typed spelling.
bool names_typed(const std::string& typed, const char* name) {
    size_t i = 0;
    for (; i < typed.size() && name[i] != '\0'; ++i)
        if (fold_letter(static_cast<uint8_t>(typed[i])) != static_cast<uint8_t>(name[i]))
            return false;
    return i == typed.size() && name[i] == '\0';
}

// A target's name looked up once for a batch's worker (hold_target_lookup):
// what the walk found, for the looks at that name and its create.
struct HeldLookup {
    bool held = false;
    std::string name;     // the name as the host spells it
    bool missing = false; // believed missing: only its folder was walked
    bool reached = false; // the walk went well: `place` holds what it found
    TargetPlace place;
    int error = 0; // else why not
    std::string refusal;
    bool name_taken = false; // a new file found its name taken when it was linked in
};
HeldLookup held_lookup;

// The held lookup of a name as the host spells it, or null.
HeldLookup* find_held_lookup(const std::string& typed) {
    return held_lookup.held && held_lookup.name == typed ? &held_lookup : nullptr;
}

} // namespace

FileState file_state;

void reset_file_layer() {
    file_state = FileState{};
}

int16_t last_error_number() {
    return file_state.last_error;
}

const char* last_failure_reason() {
    if (!file_state.last_failure_text.empty()) return file_state.last_failure_text.c_str();
    return std::strerror(file_state.last_errno);
}

const char* last_file_name() {
    return file_state.last_file_name.c_str();
}

int16_t error_number_from_errno(int host_errno) {
    switch (host_errno) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_NO_SUCH_FILE;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
        return ERROR_PERMISSION_DENIED;
    case ENXIO:
    case ENODEV:
        return ERROR_NO_SUCH_DEVICE;
    case EIO:
    case ELOOP:
    case ENAMETOOLONG:
    case EOVERFLOW:
    case ENOMEM:
    case EFAULT:
        return ERROR_UNCLASSIFIED;
    default:
        return ERROR_OTHER;
    }
}

void remember_typed_name(const char* typed) {
    file_state.typed_names.emplace_back(typed);
}

const char* host_file_name(const char* name) {
    for (const std::string& typed : file_state.typed_names)
        if (names_typed(typed, name)) return typed.c_str();
    return name;
}

bool names_same_file(const char* a, const char* b) {
    struct stat a_info {};
    struct stat b_info {};
    // A target looked up already is the file its walk found; one believed
    // missing is none.
    const HeldLookup* held = find_held_lookup(host_file_name(b));
    if (held != nullptr && held->missing) return false;
    if (held != nullptr && held->reached && held->place.file_fd < 0) return false;
    if (::stat(host_file_name(a), &a_info) != 0) return false;
    if (held != nullptr && held->reached)
        b_info = held->place.file;
    else if (::stat(host_file_name(b), &b_info) != 0)
        return false;
    return a_info.st_dev == b_info.st_dev && a_info.st_ino == b_info.st_ino;
}

int open_read_binary(const char* name) {
    file_state.last_file_name = name;
    if (fault_seams.open_errno != 0) {
        fail_with(fault_seams.open_errno);
        fault_seams.open_errno = 0;
        return -1;
    }
    // Non-blocking, so that a FIFO without a writer cannot hang the open.
    int fd = ::open(host_file_name(name), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        fail_with(errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        int saved = errno;
        ::close(fd);
        fail_with(saved);
        return -1;
    }
    if (S_ISDIR(info.st_mode)) { // DOS answers access denied for a directory
        ::close(fd);
        fail_with(EISDIR, "is a folder");
        return -1;
    }
    if (file_state.regular_sources_only && !S_ISREG(info.st_mode)) {
        ::close(fd);
        fail_with(EINVAL, NOT_A_REGULAR_SOURCE);
        return -1;
    }
    // Reads of a regular file never wait; those of a FIFO or a device wait again.
    if (!S_ISREG(info.st_mode)) {
        int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    return fd;
}

int64_t file_length(int handle) {
    struct stat info {};
    if (handle < 0 || ::fstat(handle, &info) != 0) {
        fail_with(handle < 0 ? EBADF : errno);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) return 0; // pipes and devices have no length
    return static_cast<int64_t>(info.st_size);
}

bool is_regular_file(int handle) {
    struct stat info {};
    return handle >= 0 && ::fstat(handle, &info) == 0 && S_ISREG(info.st_mode);
}

int32_t read_file(int handle, void* buffer, uint32_t n) {
    if (fault_seams.read_errno != 0) {
        fail_with(fault_seams.read_errno);
        fault_seams.read_errno = 0;
        return -1;
    }
    if (fault_seams.read_limit >= 0 && n > static_cast<uint64_t>(fault_seams.read_limit))
        n = static_cast<uint32_t>(fault_seams.read_limit);
    fault_seams.read_limit = -1;
    if (n > INT32_MAX) n = INT32_MAX;
    auto* into = static_cast<char*>(buffer);
    uint32_t total = 0;
    while (total < n) {
        ssize_t got = ::pread(handle, into + total, n - total, static_cast<off_t>(total));
        if (got < 0 && errno == ESPIPE)
            got = wait_for_bytes(handle) ? ::read(handle, into + total, n - total) : -1;
        if (got < 0) {
            if (errno == EINTR) continue;
            fail_with(errno);
            return -1;
        }
        if (got == 0) break;
        total += static_cast<uint32_t>(got);
    }
    return static_cast<int32_t>(total);
}

int32_t read_file_at(int handle, void* buffer, uint32_t n, int64_t offset) {
    if (n > INT32_MAX) n = INT32_MAX;
    for (;;) {
        ssize_t got = ::pread(handle, buffer, n, static_cast<off_t>(offset));
        if (got >= 0) return static_cast<int32_t>(got);
        if (errno != EINTR) {
            fail_with(errno);
            return -1;
        }
    }
}

bool write_whole_file(int handle, const void* bytes, size_t n) {
    const auto* from = static_cast<const char*>(bytes);
    while (n > 0) {
        ssize_t done = ::write(handle, from, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            fail_with(done < 0 ? errno : EIO);
            return false;
        }
        from += done;
        n -= static_cast<size_t>(done);
    }
    return true;
}

int open_unnamed_temporary_file() {
    const char* chosen = std::getenv("TMPDIR");
    for (const char* folder : {chosen != nullptr && *chosen != '\0' ? chosen : nullptr, P_tmpdir}) {
        if (folder == nullptr) continue;
        int fd = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
        // A file system without files of no name: one named, and its name removed.
        std::string pattern = std::string(folder) + "/vortanex-XXXXXX";
        fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) continue;
        ::unlink(pattern.c_str());
        return fd;
    }
    return -1;
}

void close_file(int handle) {
    if (handle >= 0) ::close(handle);
}

void open_regular_sources_only(bool only) {
    file_state.regular_sources_only = only;
}

void watch_input_waits(bool (*stop)(void* context), void* context) {
    file_state.stop_input_wait = stop;
    file_state.stop_input_context = context;
}

// ---- Output streams --------------------------------------------------------------

// An output stream. A regular or new target is written as a part file of the
// target's own name inside a part folder beside it, which is renamed over
// the target once everything is written and synced. A target that must keep
// its file (more names than one, an owner or attributes that a new file could
// not have, a folder that takes no new file, a rename that is refused) is
// written in place, a named copy of its older bytes kept meanwhile; any other
// target (a device, a FIFO) is written in place as it is. The target is found
// once, by a walk under the link rule, and every step after works on what
// that walk opened: the folder's descriptor and the file it checked.
struct Stream {
    int fd = -1;
    bool text_mode = false;
    bool failed = false;
    std::string name;        // the name it was created under, for notes
    TargetPlace place;       // the target's folder, its name there and its file
    int part_folder_fd = -1; // the part folder, locked while it is used
    std::string part_folder; // its name in the target's folder; empty when written in place
    bool part_file_made =
        false;               // the part file (the target's own name in the part folder) is there
    int folder_lock_fd = -1; // the target's folder, held shared while the part folder is in it
    bool regular = false;    // the target is (or becomes) a regular file
    bool unnamed = false; // a new file made without a name, linked in under the target's once whole
    bool looked_up = false; // its target the one look that a batch's worker holds
    int older_fd = -1;      // written in place: the named copy of the older bytes
    std::string older_file; // its path
    std::string pending;    // bytes not yet written
    long written = 0;
};

namespace {

// The program's reason when the target's file changed between the walk that
// checked it and its open (another user swapping its name).
constexpr char CHANGED_TARGET[] = "refused: the target changed while it was being opened";
// How often a part file is made again in a fresh part folder when its kept
// part folder went meanwhile.
constexpr int PART_FILE_TRIES = 2;

// What a signal handler needs to leave the disk as it was: the part file and
// its folder (by their names in the folders held open), or the target
// written in place and the copy of its bytes.
char signal_part_file[NAME_MAX + 1];
char signal_part_folder[NAME_MAX + 1];
volatile sig_atomic_t signal_part_set = 0;
volatile sig_atomic_t signal_folder_fd = -1; // the target's folder
volatile sig_atomic_t signal_part_fd = -1;   // the part folder
volatile sig_atomic_t signal_in_place_fd = -1;
volatile sig_atomic_t signal_older_fd = -1;
char signal_older_file[PATH_MAX];

// The path through /proc by which an open descriptor is reached.
std::string descriptor_path(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// Copies a name or a path into a buffer a signal handler may read; false
// when too long.
bool keep_for_signal(char* buffer, size_t room, const std::string& text) {
    if (text.size() >= room) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

// Tells the signal handlers of a part folder and the part file in it.
void tell_part_to_signal(int folder_fd, int part_fd, const std::string& part_folder,
                         const std::string& part_file) {
    signal_part_set = 0;
    if (keep_for_signal(signal_part_file, sizeof signal_part_file, part_file) &&
        keep_for_signal(signal_part_folder, sizeof signal_part_folder, part_folder)) {
        signal_folder_fd = folder_fd;
        signal_part_fd = part_fd;
        signal_part_set = 1;
    }
}

// Forgets the part file that a signal handler would have removed.
void forget_part_for_signal() {
    signal_part_set = 0;
}

// The part folder that a batch's worker keeps beside the targets of one
// folder for the next of them (keep_part_folders): locked while it is kept,
// known to the signal handlers all that time, and empty between targets.
// It is found again by the folder's descriptor, whatever that folder's
// name has become.
struct KeptPartFolder {
    bool keeping = false;
    int folder_fd = -1; // the folder it is in (a descriptor of its own)
    std::string name;   // its name there
    int fd = -1;
    dev_t folder_dev = 0; // that folder's device and inode, once known
    ino_t folder_ino = 0;
};
KeptPartFolder kept_part;

// Removes the kept part folder, if there is one, and lets its lock go.
void remove_kept_part_folder() {
    if (kept_part.fd < 0) return;
    forget_part_for_signal();
    if (part_folder_is_there(kept_part.folder_fd, kept_part.name, kept_part.fd))
        ::unlinkat(kept_part.folder_fd, kept_part.name.c_str(), AT_REMOVEDIR);
    ::close(kept_part.fd);
    ::close(kept_part.folder_fd);
    kept_part = KeptPartFolder{kept_part.keeping, -1, {}, -1, 0, 0};
}

// Whether two open folders are one.
bool same_folder(int one_fd, int two_fd) {
    struct stat one {};
    struct stat two {};
    return ::fstat(one_fd, &one) == 0 && ::fstat(two_fd, &two) == 0 && one.st_dev == two.st_dev &&
           one.st_ino == two.st_ino;
}

// Whether the kept part folder can take a part file for a target in this
// folder: it is that folder's, and it is still there.
bool kept_part_serves(int folder_fd) {
    return kept_part.fd >= 0 && same_folder(kept_part.folder_fd, folder_fd) &&
           part_folder_is_there(kept_part.folder_fd, kept_part.name, kept_part.fd);
}

// Forgets the write in place that a signal handler would have undone.
void forget_in_place_for_signal() {
    signal_in_place_fd = -1;
    signal_older_fd = -1;
}

// Puts the older bytes back into a target written in place and syncs them
// (async-signal-safe); false when they could not all go back.
bool put_older_back(int target_fd, int older_fd) {
    return ::ftruncate(target_fd, 0) == 0 && copy_file_bytes(older_fd, target_fd) &&
           ::fsync(target_fd) == 0;
}

// Writes the pending bytes of a stream; marks it failed on an error.
void flush_stream(Stream* stream) {
    const char* bytes = stream->pending.data();
    size_t left = stream->pending.size();
    while (left > 0 && !stream->failed) {
        size_t chunk = left;
        if (fault_seams.write_limit >= 0) {
            long room = fault_seams.write_limit - stream->written;
            if (room <= 0) {
                stream->failed = true;
                errno = ENOSPC;
                break;
            }
            if (static_cast<long>(chunk) > room) chunk = static_cast<size_t>(room);
        }
        ssize_t done = ::write(stream->fd, bytes, chunk);
        if (done < 0) {
            if (errno == EINTR) continue;
            stream->failed = true;
            break;
        }
        bytes += done;
        left -= static_cast<size_t>(done);
        stream->written += done;
    }
    stream->pending.clear();
}

// Gives a new file the owner, group, extended attributes (an ACL among them)
// and mode of the file it replaces; false (errno EPERM) when the owner, the
// group or an attribute cannot be had.
bool keep_owner_and_mode(int fd, const TargetPlace& older) {
    struct stat made {};
    if (::fstat(fd, &made) != 0) return false;
    if ((made.st_uid != older.file.st_uid || made.st_gid != older.file.st_gid) &&
        ::fchown(fd, older.file.st_uid, older.file.st_gid) != 0) {
        errno = EPERM;
        return false;
    }
    if (!keep_extended_attributes(older, fd)) return false;
    // After the owner, whose change clears the set-ID bits, and the ACL; the
    // umask does not apply to a kept mode.
    ::fchmod(fd, older.file.st_mode & 07777);
    return true;
}

// Removes a stream's part folder (and its part file, unless it was renamed
// over the target) and lets its lock go; a kept part folder stays, empty.
void drop_part_folder(Stream* stream) {
    if (stream->part_file_made) ::unlinkat(stream->part_folder_fd, stream->place.last.c_str(), 0);
    stream->part_file_made = false;
    if (stream->part_folder_fd >= 0 && stream->part_folder_fd != kept_part.fd) {
        forget_part_for_signal();
        if (part_folder_is_there(stream->place.folder_fd, stream->part_folder,
                                 stream->part_folder_fd))
            ::unlinkat(stream->place.folder_fd, stream->part_folder.c_str(), AT_REMOVEDIR);
        ::close(stream->part_folder_fd);
    }
    stream->part_folder_fd = -1;
    stream->part_folder.clear();
    if (stream->folder_lock_fd >= 0) ::close(stream->folder_lock_fd);
    stream->folder_lock_fd = -1;
}

// Finds the part folder for a stream's target: the kept one of its folder
// while it is there, or a new one (kept, when part folders are kept), known
// to the signal handlers from the moment it is made, so that a kill then
// leaves none behind. False (errno set) when none can be had.
bool take_part_folder(Stream* stream) {
    int folder_fd = stream->place.folder_fd;
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &before);
    if (kept_part_serves(folder_fd)) {
        stream->part_folder = kept_part.name;
        stream->part_folder_fd = kept_part.fd;
    } else {
        remove_kept_part_folder(); // another folder's, or gone
        stream->part_folder_fd = make_part_folder(folder_fd, stream->part_folder);
        int kept_folder_fd = -1;
        if (kept_part.keeping && stream->part_folder_fd >= 0 &&
            (kept_folder_fd = ::fcntl(folder_fd, F_DUPFD_CLOEXEC, 0)) >= 0)
            kept_part = KeptPartFolder{
                true, kept_folder_fd, stream->part_folder, stream->part_folder_fd, 0, 0};
    }
    if (stream->part_folder_fd >= 0) {
        bool kept = stream->part_folder_fd == kept_part.fd;
        tell_part_to_signal(kept ? kept_part.folder_fd : folder_fd, stream->part_folder_fd,
                            stream->part_folder, stream->place.last);
    }
    int saved_errno = errno;
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    errno = saved_errno;
    return stream->part_folder_fd >= 0;
}

// Opens the part file of the target inside a part folder beside it, with
// the mode (the owner and the attributes) that the target has, or a new file
// would get; part folders that killed runs left there go first. It bears the
// target's own name, so that a name the file system refuses is refused here.
// -1 (errno set) when that cannot be had; EPERM too when the owner or an
// attribute cannot be kept.
int open_part_file(Stream* stream, bool existing) {
    if (file_state.sweeps_part_folders)
        stream->folder_lock_fd = hold_folder_of_parts(stream->place.folder_fd);
    mode_t mode = existing ? stream->place.file.st_mode & 07777 : 0666;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < PART_FILE_TRIES; ++attempt) {
        if (!take_part_folder(stream)) break;
        fd = ::openat(stream->part_folder_fd, stream->place.last.c_str(),
                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
        // A kept part folder removed meanwhile: a new one is made.
        if (fd < 0 && errno == ENOENT && stream->part_folder_fd == kept_part.fd) {
            remove_kept_part_folder();
            stream->part_folder_fd = -1;
            continue;
        }
        break;
    }
    stream->part_file_made = fd >= 0;
    if (fd >= 0 && existing && !keep_owner_and_mode(fd, stream->place)) {
        ::close(fd);
        fd = -1;
        errno = EPERM;
    }
    if (fd < 0) {
        int saved = errno;
        drop_part_folder(stream);
        errno = saved;
        return -1;
    }
    return fd;
}

// Opens an existing regular target to be written in place, through the very
// file that the walk checked: locked against other runs writing it, the
// copies of its older bytes that killed runs left settled, and its bytes
// kept in a named copy in the temporary folder so that a failed write can
// put them back and a kill cannot lose them. The file keeps its bytes until
// the new ones are written. -1 (errno set, `refusal` the program's reason
// where it has one) when that cannot be had.
int open_in_place(Stream* stream, std::string& refusal) {
    int fd = open_checked_file(stream->place, O_RDWR);
    if (fd < 0) {
        if (errno == EAGAIN) refusal = CHANGED_TARGET;
        return -1;
    }
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat info {};
    int older = -1;
    if (::fstat(fd, &info) == 0) {
        settle_older_bytes_of_killed_runs(fd, info, stream->name.c_str());
        older = keep_older_bytes(fd, info, stream->older_file, refusal);
    }
    if (older < 0) {
        int saved = errno == 0 ? EIO : errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    stream->older_fd = older;
    if (keep_for_signal(signal_older_file, sizeof signal_older_file, stream->older_file)) {
        signal_older_fd = older;
        signal_in_place_fd = fd;
    }
    return fd;
}

// Opens a new file without a name in the folder of a new target (one that its
// look found missing, or believed missing), to be linked in under its name
// once whole (link_unnamed_file); false, the stream unchanged, when it cannot
// be had (errno set; EOPNOTSUPP or EISDIR where the file system makes no such
// files).
// The part folder that a batch's worker keeps beside a target, made where it
// has none in the target's folder, for a new file without a name: its own
// folder, not the one that every worker writes into. -1 where part folders
// are not kept, or none can be had.
int keep_folder_for_unnamed(Stream* stream) {
    if (!kept_part.keeping) return -1;
    struct stat folder {};
    if (::fstat(stream->place.folder_fd, &folder) != 0) return -1;
    if (kept_part.fd >= 0 && kept_part.folder_dev == folder.st_dev &&
        kept_part.folder_ino == folder.st_ino)
        return kept_part.fd;
    if (!take_part_folder(stream)) return -1;
    // Kept, not the stream's: nothing of it is renamed or removed at its end.
    stream->part_folder.clear();
    stream->part_folder_fd = -1;
    kept_part.folder_dev = folder.st_dev;
    kept_part.folder_ino = folder.st_ino;
    return kept_part.fd;
}

bool open_unnamed_file(Stream* stream) {
    // What killed runs left beside it goes, as before a part folder is made.
    if (file_state.sweeps_part_folders) {
        int held = hold_folder_of_parts(stream->place.folder_fd);
        if (held >= 0) ::close(held);
    }
    int fd = -1;
    int kept = keep_folder_for_unnamed(stream);
    if (kept >= 0) fd = ::openat(kept, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    // A kept part folder removed meanwhile: made in the target's folder.
    if (fd < 0 && kept >= 0 && errno == ENOENT) remove_kept_part_folder();
    if (fd < 0) fd = ::openat(stream->place.folder_fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    stream->fd = fd;
    stream->regular = true;
    stream->unnamed = true;
    return true;
}

// Walks a target's name whole after all, where only its folder was walked;
// false (errno set, `refusal` the walk's) when it cannot be reached. A
// folder that takes files without names (any other failure of them is the
// create's own) is not walked again.
bool reach_again(Stream* stream, const std::string& typed, std::string& refusal) {
    if (errno != EOPNOTSUPP && errno != EISDIR) return false;
    leave_target(stream->place);
    return reach_target(typed, stream->place, refusal);
}

// Ends a stream's write (its bytes flushed and synced; the part file renamed
// over the target, or a write in place ended); false, with `error` the
// errno, when anything failed, the target then as it was.
bool end_stream(Stream* stream, int& error);

// Writes a finished part file into its target in place, for a target that
// cannot be renamed over; only into the file that the walk checked, never
// into what the name holds now. False (errno set) when that fails, the
// target then as it was.
bool write_part_in_place(Stream* stream) {
    if (stream->place.file_fd < 0) return false; // there was no file to write in place
    Stream in_place;
    in_place.name = stream->name;
    in_place.place = stream->place; // the stream's descriptors, left by the stream
    in_place.regular = true;
    std::string refusal;
    in_place.fd = open_in_place(&in_place, refusal);
    in_place.place = TargetPlace{};
    if (in_place.fd < 0) return false;
    struct stat part {};
    if (::fstat(stream->fd, &part) == 0 && copy_file_bytes(stream->fd, in_place.fd))
        in_place.written = static_cast<long>(part.st_size);
    else
        in_place.failed = true;
    int error = errno;
    bool good = end_stream(&in_place, error);
    errno = error;
    return good;
}

// Ends a write in place: a failed one puts the older bytes back. Their copy
// is removed once it is no longer needed; when they cannot go back, it is
// kept, and a note says where.
void end_in_place(Stream* stream, bool good) {
    bool safe = good || put_older_back(stream->fd, stream->older_fd);
    forget_in_place_for_signal();
    if (safe) {
        ::unlink(stream->older_file.c_str());
    } else {
        char text[PATH_MAX + 64];
        std::snprintf(text, sizeof text, "its older bytes could not be put back: they are in %s",
                      stream->older_file.c_str());
        add_file_note(stream->name, text);
    }
    ::close(stream->older_fd); // the target's lock goes with the target's close
    stream->older_fd = -1;
}

// Links a new file made without a name in under the target's name, which
// must still be missing: nothing that came there meanwhile is replaced.
// False (errno set; EEXIST when the name was taken) when that fails.
bool link_unnamed_file(Stream* stream) {
    const char* last = stream->place.last.c_str();
    if (::linkat(stream->fd, "", stream->place.folder_fd, last, AT_EMPTY_PATH) == 0) return true;
    // Without the right to link a descriptor itself, through its path in /proc.
    if (errno != ENOENT && errno != EPERM) return false;
    return ::linkat(AT_FDCWD, descriptor_path(stream->fd).c_str(), stream->place.folder_fd, last,
                    AT_SYMLINK_FOLLOW) == 0;
}

bool end_stream(Stream* stream, int& error) {
    flush_stream(stream);
    error = errno;
    bool good = !stream->failed;
    // Written in place, the file ends where the new bytes do.
    if (good && stream->older_fd >= 0 && ::ftruncate(stream->fd, stream->written) != 0) {
        good = false;
        error = errno;
    }
    if (good && stream->regular && ::fsync(stream->fd) != 0) {
        good = false;
        error = errno;
    }
    if (good && stream->unnamed && !link_unnamed_file(stream)) {
        good = false;
        error = errno;
        if (stream->looked_up) held_lookup.name_taken = held_lookup.name_taken || error == EEXIST;
    }
    if (good && !stream->part_folder.empty()) {
        const char* last = stream->place.last.c_str();
        if (::renameat(stream->part_folder_fd, last, stream->place.folder_fd, last) == 0) {
            stream->part_file_made = false; // it is the target now
        } else {
            // A target that cannot be renamed over (a bind mount's EBUSY, a
            // sticky folder's EPERM) but may be written takes the bytes in place.
            error = errno;
            good = false;
            if (error == EBUSY || error == EPERM) {
                good = write_part_in_place(stream);
                if (!good && errno != 0) error = errno;
            }
        }
    }
    if (stream->older_fd >= 0) end_in_place(stream, good);
    if (::close(stream->fd) != 0 && good) {
        good = false;
        error = errno;
    }
    if (stream->part_folder_fd >= 0) drop_part_folder(stream);
    return good;
}

} // namespace

Stream* create_stream(const char* name, bool text_mode) {
    file_state.last_file_name = name;
    if (fault_seams.create_errno != 0) {
        fail_with(fault_seams.create_errno);
        fault_seams.create_errno = 0;
        return nullptr;
    }
    auto* stream = new Stream;
    stream->text_mode = text_mode;
    stream->name = name;
    std::string refusal;
    auto fail_create = [stream, &refusal](int host_errno) {
        if (host_errno == EAGAIN && refusal.empty()) refusal = CHANGED_TARGET;
        leave_target(stream->place);
        delete stream;
        fail_with(host_errno, refusal);
        return nullptr;
    };
    std::string typed = host_file_name(name);
    if (typed.empty()) return fail_create(ENOENT);
    if (HeldLookup* held = find_held_lookup(typed)) {
        // Looked up already: what the walk found is taken, once.
        held->held = false;
        stream->looked_up = true;
        stream->place = held->place;
        held->place = TargetPlace{};
        refusal = held->refusal;
        if (!held->reached) return fail_create(held->error);
        if (held->missing && open_unnamed_file(stream)) return stream;
        if (held->missing && !reach_again(stream, typed, refusal)) return fail_create(errno);
    } else if (!reach_target(typed, stream->place, refusal)) {
        return fail_create(errno);
    }
    const TargetPlace& place = stream->place;
    bool exists = place.file_fd >= 0;
    if (exists && S_ISDIR(place.file.st_mode)) return fail_create(EISDIR);
    if (exists && !S_ISREG(place.file.st_mode)) {
        // A device, FIFO or the like is written in place, as it always was;
        // opened without waiting, so that a FIFO no one reads is refused at once.
        stream->fd = open_checked_file(place, O_WRONLY | O_NONBLOCK);
        if (stream->fd < 0) return fail_create(errno);
        int flags = ::fcntl(stream->fd, F_GETFL);
        if (flags >= 0) ::fcntl(stream->fd, F_SETFL, flags & ~O_NONBLOCK);
        return stream;
    }
    if (exists && !may_write_checked_file(place)) return fail_create(errno);
    stream->regular = true;
    // A new target is made without a name and linked in under it once whole
    // (link_unnamed_file), which replaces nothing that came there meanwhile;
    // a file system without such files has it made in a part folder.
    if (!exists && place.folder_fd >= 0) {
        if (open_unnamed_file(stream)) return stream;
        if (errno != EOPNOTSUPP && errno != EISDIR) return fail_create(errno);
    }
    // A file of several names is written in place, so that every name sees
    // the new picture; so is a writable file in a folder where no new file
    // may be made, one whose owner, group or attributes a new file could not
    // have, and one reached through /proc with no folder to write beside.
    bool in_place = exists && (place.file.st_nlink > 1 || place.folder_fd < 0);
    if (!in_place) {
        stream->fd = open_part_file(stream, exists);
        in_place =
            stream->fd < 0 && exists && (errno == EACCES || errno == EPERM || errno == EROFS);
    }
    if (in_place) stream->fd = open_in_place(stream, refusal);
    if (stream->fd < 0) return fail_create(errno);
    return stream;
}

void write_stream(Stream* stream, const void* bytes, size_t n) {
    const auto* from = static_cast<const char*>(bytes);
    const char* end = from + n;
    if (stream->text_mode) {
        // Each "\n" as CR LF: the stretches between them appended whole.
        while (const void* found = std::memchr(from, '\n', static_cast<size_t>(end - from))) {
            const auto* line_feed = static_cast<const char*>(found);
            stream->pending.append(from, static_cast<size_t>(line_feed - from));
            stream->pending.append("\r\n", 2);
            from = line_feed + 1;
        }
    }
    stream->pending.append(from, static_cast<size_t>(end - from));
    if (stream->pending.size() >= 65536) flush_stream(stream);
}

bool close_stream(Stream* stream) {
    int error = 0;
    bool good = end_stream(stream, error);
    // A new file whose name was taken meanwhile: the target changed.
    if (!good) fail_with(error, stream->unnamed && error == EEXIST ? CHANGED_TARGET : "");
    leave_target(stream->place);
    delete stream;
    return good;
}

void discard_stream(Stream* stream) {
    int saved = errno;
    stream->pending.clear();
    stream->failed = true;
    close_stream(stream);
    errno = saved;
}

void clean_up_output_from_signal() {
    if (signal_part_set) {
        ::unlinkat(signal_part_fd, signal_part_file, 0);
        ::unlinkat(signal_folder_fd, signal_part_folder, AT_REMOVEDIR);
    }
    if (signal_in_place_fd >= 0 && signal_older_fd >= 0 &&
        put_older_back(signal_in_place_fd, signal_older_fd))
        ::unlink(signal_older_file);
    forget_part_for_signal();
    forget_in_place_for_signal();
}

void keep_part_folders(bool keep) {
    kept_part.keeping = keep;
    hold_current_folder(keep);
    if (!keep) remove_kept_part_folder();
}

void sweep_part_folders_on_create(bool sweep) {
    file_state.sweeps_part_folders = sweep;
}

bool read_folder_names(const char* folder, size_t most_names,
                       const std::function<void(const char* name)>& take) {
    std::string refusal;
    int fd = open_folder_by_rule(folder, refusal);
    // A folder's size counts its entries at no more than about 20 bytes each
    // (tmpfs counts exactly that, file systems of folder blocks more).
    constexpr off_t LEAST_ENTRY_BYTES = 20;
    struct stat info {};
    if (fd >= 0 && (::fstat(fd, &info) != 0 ||
                    info.st_size / LEAST_ENTRY_BYTES > static_cast<off_t>(most_names))) {
        ::close(fd);
        return false;
    }
    DIR* listing = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (listing == nullptr) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    errno = 0;
    while (dirent* entry = ::readdir(listing))
        take(entry->d_name);
    bool whole = errno == 0;
    ::closedir(listing);
    return whole;
}

void remove_part_folders_left_in(const char* folder) {
    std::string refusal;
    int fd = open_folder_by_rule(folder, refusal);
    if (fd < 0) return;
    remove_abandoned_part_folders(fd);
    ::close(fd);
}

namespace {

// A folder's path without the slashes that end it ("/" stays), and the
// folder it is in with its last part.
struct FolderPath {
    std::string path;
    std::string parent;
    std::string last;
};

FolderPath split_folder_path(const char* folder) {
    FolderPath split{folder, ".", ""};
    while (split.path.size() > 1 && split.path.back() == '/')
        split.path.pop_back();
    size_t slash = split.path.rfind('/');
    split.last = slash == std::string::npos ? split.path : split.path.substr(slash + 1);
    if (slash != std::string::npos) split.parent = slash == 0 ? "/" : split.path.substr(0, slash);
    return split;
}

// Reaches a folder under the link rule and closes it again; false with the
// reason (errno kept) when it cannot be reached.
bool reach_and_leave_folder(const std::string& path, std::string& reason) {
    std::string refusal;
    int fd = reach_folder(path, refusal);
    if (fd < 0) {
        int error = errno;
        reason = refusal.empty() ? std::strerror(error) : refusal;
        errno = error;
        return false;
    }
    ::close(fd);
    return true;
}

// Whether the last failed reach found no folder of that name, and nothing it
// refused on the way.
bool reach_found_nothing(const std::string& reason) {
    return errno == ENOENT && reason.rfind("refused", 0) != 0;
}

} // namespace

bool reaches_target_folder(const char* folder, std::string& reason, bool* missing) {
    FolderPath split = split_folder_path(folder);
    if (reach_and_leave_folder(split.path, reason)) return true;
    if (missing == nullptr || !reach_found_nothing(reason)) return false;
    *missing = true;
    return reach_and_leave_folder(split.parent, reason);
}

bool make_target_folder(const char* folder, std::string& reason) {
    FolderPath split = split_folder_path(folder);
    if (reach_and_leave_folder(split.path, reason)) return true;
    if (!reach_found_nothing(reason)) return false;
    std::string refusal;
    int parent = reach_folder(split.parent, refusal);
    if (parent < 0) {
        reason = refusal.empty() ? std::strerror(errno) : refusal;
        return false;
    }
    // A name made meanwhile by another run is a folder as well as this one.
    int made = ::mkdirat(parent, split.last.c_str(), 0777);
    int error = errno;
    ::close(parent);
    if (made != 0 && error != EEXIST) {
        reason = std::strerror(error);
        return false;
    }
    return reach_and_leave_folder(split.path, reason);
}

namespace {

// Reads up to n bytes from the start of the file of a place: only a regular
// file, through the descriptor that the walk checked; -1 when it is none, or
// cannot be read.
int32_t read_checked_start(const TargetPlace& place, void* buffer, uint32_t n) {
    if (place.file_fd < 0 || !S_ISREG(place.file.st_mode)) return -1;
    int fd = open_checked_file(place, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return -1;
    ssize_t read_bytes = -1;
    do {
        read_bytes = ::read(fd, buffer, n);
    } while (read_bytes < 0 && errno == EINTR);
    ::close(fd);
    return static_cast<int32_t>(read_bytes);
}

} // namespace

int32_t read_target_start(const char* name, void* buffer, uint32_t n) {
    std::string typed = host_file_name(name);
    // Only a regular file that the link rule allows is looked at, through the
    // descriptor that the walk checked: never a device, a FIFO or what
    // another user's link points to.
    if (const HeldLookup* held = find_held_lookup(typed))
        return held->reached ? read_checked_start(held->place, buffer, n) : -1;
    TargetPlace place;
    std::string refusal;
    int32_t got = reach_target(typed, place, refusal) ? read_checked_start(place, buffer, n) : -1;
    leave_target(place);
    return got;
}

void hold_target_lookup(const char* name, bool missing) {
    drop_target_lookup();
    HeldLookup& held = held_lookup;
    held.held = true;
    held.name = name;
    held.missing = missing;
    held.reached = missing ? reach_target_folder(held.name, held.place, held.refusal)
                           : reach_target(held.name, held.place, held.refusal);
    held.error = held.reached ? 0 : errno;
}

void drop_target_lookup() {
    leave_target(held_lookup.place);
    held_lookup = HeldLookup{};
}

bool target_name_was_taken() {
    return held_lookup.name_taken;
}

bool target_changed_after(const char* target, const char* source) {
    struct stat source_info {};
    struct stat target_info {};
    const HeldLookup* held = find_held_lookup(host_file_name(target));
    if (held != nullptr && (!held->reached || held->place.file_fd < 0)) return false;
    if (held != nullptr)
        target_info = held->place.file;
    else if (::stat(host_file_name(target), &target_info) != 0)
        return false;
    if (!S_ISREG(target_info.st_mode) || ::stat(host_file_name(source), &source_info) != 0)
        return false;
    const timespec& made = target_info.st_mtim;
    const timespec& changed = source_info.st_mtim;
    return made.tv_sec > changed.tv_sec ||
           (made.tv_sec == changed.tv_sec && made.tv_nsec > changed.tv_nsec);
}

void add_file_note(const std::string& name, const std::string& text) {
    file_state.file_notes.emplace_back(name, text);
}

bool take_file_note(std::string& name, std::string& text) {
    if (file_state.file_notes.empty()) return false;
    name = file_state.file_notes.front().first;
    text = file_state.file_notes.front().second;
    file_state.file_notes.erase(file_state.file_notes.begin());
    return true;
}
