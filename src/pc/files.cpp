// Files of the emulated machine: binary reads with the last error number, and
// output streams that replace an existing file only once all is written.
#include "pc/machine.h"
#include "pc/pc.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Records a failed file operation in the last error number.
void fail_with(int host_errno) {
    machine.last_error = error_number_from_errno(host_errno);
    machine.last_errno = host_errno;
}

// True when a name is the upper-cased form of a typed spelling.
bool names_typed(const std::string& typed, const char* name) {
    size_t i = 0;
    for (; i < typed.size() && name[i] != '\0'; ++i)
        if (fold_letter(static_cast<uint8_t>(typed[i])) != static_cast<uint8_t>(name[i]))
            return false;
    return i == typed.size() && name[i] == '\0';
}

// The folder part of a path, for a new file beside it.
std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

} // namespace

int16_t last_error_number() {
    return machine.last_error;
}

const char* last_failure_reason() {
    return std::strerror(machine.last_errno);
}

const char* last_file_name() {
    return machine.last_file_name.c_str();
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
    machine.typed_names.emplace_back(typed);
}

const char* host_file_name(const char* name) {
    for (const std::string& typed : machine.typed_names)
        if (names_typed(typed, name)) return typed.c_str();
    return name;
}

bool names_same_file(const char* a, const char* b) {
    struct stat a_info {};
    struct stat b_info {};
    if (::stat(host_file_name(a), &a_info) != 0) return false;
    if (::stat(host_file_name(b), &b_info) != 0) return false;
    return a_info.st_dev == b_info.st_dev && a_info.st_ino == b_info.st_ino;
}

int open_read_binary(const char* name) {
    machine.last_file_name = name;
    if (machine.forced_open_errno != 0) {
        fail_with(machine.forced_open_errno);
        machine.forced_open_errno = 0;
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
        fail_with(EISDIR);
        return -1;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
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
    if (machine.forced_read_errno != 0) {
        fail_with(machine.forced_read_errno);
        machine.forced_read_errno = 0;
        return -1;
    }
    if (machine.forced_read_limit >= 0 && n > static_cast<uint64_t>(machine.forced_read_limit))
        n = static_cast<uint32_t>(machine.forced_read_limit);
    machine.forced_read_limit = -1;
    if (n > INT32_MAX) n = INT32_MAX;
    auto* into = static_cast<char*>(buffer);
    uint32_t total = 0;
    while (total < n) {
        ssize_t got = ::pread(handle, into + total, n - total, static_cast<off_t>(total));
        if (got < 0 && errno == ESPIPE) got = ::read(handle, into + total, n - total);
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

void close_file(int handle) {
    if (handle >= 0) ::close(handle);
}

// ---- Output streams --------------------------------------------------------------

// An output stream. A regular or new target is written as a part file of the
// target's own name inside a part folder beside it, which is renamed over
// the target once everything is written and synced; any other target is
// written in place.
struct Stream {
    int fd = -1;
    bool text_mode = false;
    bool failed = false;
    std::string target;      // where the file ends up (links followed)
    std::string part_folder; // the part folder; empty when written in place
    std::string part_file;   // the part file in it
    bool regular = false;    // the target is (or becomes) a regular file
    int older_fd = -1;       // written in place: a temporary copy of the older bytes
    std::string pending;     // bytes not yet written
    long written = 0;
};

namespace {

constexpr int MOST_LINKS_FOLLOWED = 40;

// What a signal handler needs to leave the disk as it was: the part file and
// its folder, or the target written in place and the copy of its bytes.
char signal_part_file[PATH_MAX];
char signal_part_folder[PATH_MAX];
volatile sig_atomic_t signal_part_set = 0;
volatile sig_atomic_t signal_in_place_fd = -1;
volatile sig_atomic_t signal_older_fd = -1;

// Copies a path into a buffer a signal handler may read; false when too long.
bool keep_for_signal(char* buffer, const std::string& path) {
    if (path.size() >= PATH_MAX) return false;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
}

// The last part of a path.
std::string last_part_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path names once its symbolic links are followed, also when the
// last link dangles (the file it would create).
std::string follow_links(std::string path) {
    for (int i = 0; i < MOST_LINKS_FOLLOWED; ++i) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        char link[PATH_MAX];
        ssize_t n = ::readlink(path.c_str(), link, sizeof link - 1);
        if (n <= 0) return path;
        link[n] = '\0';
        path = link[0] == '/' ? std::string(link) : folder_of(path) + "/" + link;
    }
    return path;
}

// Copies all bytes of one open file into another from their starts, with
// nothing but async-signal-safe calls; false on an error.
bool copy_file_bytes(int from, int to) {
    char chunk[65536];
    off_t at = 0;
    for (;;) {
        ssize_t got = ::pread(from, chunk, sizeof chunk, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        ssize_t done = 0;
        while (done < got) {
            ssize_t n = ::pwrite(to, chunk + done, static_cast<size_t>(got - done), at + done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += n;
        }
        at += got;
    }
}

// Puts the older bytes back into a target written in place, the file-size
// limit raised to its hard limit meanwhile so that it cannot cut them short.
void put_older_back(int target_fd, int older_fd) {
    rlimit limit{};
    bool limited = ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != limit.rlim_max;
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (limited) ::setrlimit(RLIMIT_FSIZE, &raised);
    if (::ftruncate(target_fd, 0) == 0) copy_file_bytes(older_fd, target_fd);
    if (limited) ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Writes the pending bytes of a stream; marks it failed on an error.
void flush_stream(Stream* stream) {
    const char* bytes = stream->pending.data();
    size_t left = stream->pending.size();
    while (left > 0 && !stream->failed) {
        size_t chunk = left;
        if (machine.forced_write_limit >= 0) {
            long room = machine.forced_write_limit - stream->written;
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

// Opens the part file of the target inside a new part folder beside it, with
// the mode the target has or a new file would get. It bears the target's own
// name, so that a name the file system refuses is refused here.
int open_part_file(Stream* stream, const struct stat* existing) {
    std::string pattern = folder_of(stream->target) + "/.vortanex-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return -1;
    stream->part_folder = pattern;
    stream->part_file = pattern + "/" + last_part_of(stream->target);
    mode_t mode = 0666;
    if (existing != nullptr) mode = existing->st_mode & 07777;
    int fd =
        ::open(stream->part_file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0) {
        int saved = errno;
        ::rmdir(stream->part_folder.c_str());
        stream->part_folder.clear();
        errno = saved;
        return -1;
    }
    if (existing != nullptr) ::fchmod(fd, mode); // the umask does not apply to a kept mode
    if (keep_for_signal(signal_part_file, stream->part_file) &&
        keep_for_signal(signal_part_folder, stream->part_folder))
        signal_part_set = 1;
    return fd;
}

// Opens an existing regular target to be written in place: locked against
// other runs writing it, and its bytes kept in a temporary file so that a
// failed write can put them back. -1 (errno set) when that cannot be had.
int open_in_place(Stream* stream) {
    int fd = ::open(stream->target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    const char* folder = std::getenv("TMPDIR");
    std::string temporary = std::string(folder != nullptr && *folder ? folder : "/tmp");
    int older = ::open(temporary.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (older < 0) {
        std::string pattern = temporary + "/vortanex-older-XXXXXX";
        older = ::mkstemp(pattern.data());
        if (older >= 0) ::unlink(pattern.c_str());
    }
    if (older < 0 || !copy_file_bytes(fd, older) || ::ftruncate(fd, 0) != 0) {
        int saved = errno == 0 ? EIO : errno;
        if (older >= 0) ::close(older);
        ::close(fd);
        errno = saved;
        return -1;
    }
    stream->older_fd = older;
    signal_older_fd = older;
    signal_in_place_fd = fd;
    return fd;
}

// Forgets what a signal handler would have cleaned up.
void forget_for_signal() {
    signal_part_set = 0;
    signal_in_place_fd = -1;
    signal_older_fd = -1;
}

} // namespace

Stream* create_stream(const char* name, bool text_mode) {
    machine.last_file_name = name;
    if (machine.forced_create_failure != 0) {
        fail_with(machine.forced_create_failure);
        machine.forced_create_failure = 0;
        return nullptr;
    }
    auto* stream = new Stream;
    stream->text_mode = text_mode;
    stream->target = follow_links(host_file_name(name));
    auto fail_create = [stream](int host_errno) {
        delete stream;
        fail_with(host_errno);
        return nullptr;
    };
    if (stream->target.empty()) return fail_create(ENOENT);

    struct stat info {};
    bool exists = ::stat(stream->target.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) return fail_create(EISDIR);
    if (exists && !S_ISREG(info.st_mode)) {
        // A device, FIFO or the like is written in place, as it always was;
        // opened without waiting, so that a FIFO no one reads is refused at once.
        stream->fd =
            ::open(stream->target.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (stream->fd < 0) return fail_create(errno);
        int flags = ::fcntl(stream->fd, F_GETFL);
        if (flags >= 0) ::fcntl(stream->fd, F_SETFL, flags & ~O_NONBLOCK);
        return stream;
    }
    if (exists && ::access(stream->target.c_str(), W_OK) != 0) return fail_create(errno);
    stream->regular = true;
    stream->fd = open_part_file(stream, exists ? &info : nullptr);
    // A writable file in a folder where no new file may be made is still
    // written, in place, as it always could be.
    if (stream->fd < 0 && exists && (errno == EACCES || errno == EPERM || errno == EROFS))
        stream->fd = open_in_place(stream);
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
    flush_stream(stream);
    int saved = errno;
    bool good = !stream->failed;
    if (good && stream->regular && ::fsync(stream->fd) != 0) {
        good = false;
        saved = errno;
    }
    if (!good && stream->older_fd >= 0) put_older_back(stream->fd, stream->older_fd);
    if (::close(stream->fd) != 0 && good) {
        good = false;
        saved = errno;
    }
    if (stream->older_fd >= 0) ::close(stream->older_fd); // the lock goes with the target's close
    if (!stream->part_folder.empty()) {
        if (good && ::rename(stream->part_file.c_str(), stream->target.c_str()) != 0) {
            good = false;
            saved = errno;
        }
        if (!good) ::unlink(stream->part_file.c_str());
        ::rmdir(stream->part_folder.c_str());
    }
    forget_for_signal();
    if (!good) fail_with(saved);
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
        ::unlink(signal_part_file);
        ::rmdir(signal_part_folder);
    }
    if (signal_in_place_fd >= 0 && signal_older_fd >= 0)
        put_older_back(signal_in_place_fd, signal_older_fd);
    forget_for_signal();
}
