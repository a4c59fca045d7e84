// Files of the emulated machine: binary reads with the last error number, and
// output streams that replace an existing file only once all is written.
#include "pc/host.h"
#include "pc/machine.h"
#include "pc/pc.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Records a failed file operation in the last error number.
void fail_with(int host_errno) {
    machine.last_error = error_number_from_errno(host_errno);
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

int32_t file_length(int handle) {
    struct stat info {};
    if (handle < 0 || ::fstat(handle, &info) != 0) {
        fail_with(handle < 0 ? EBADF : errno);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) return 0; // pipes and devices have no length
    if (info.st_size > INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(info.st_size);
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

struct Stream {
    int fd = -1;
    bool text_mode = false;
    bool failed = false;
    std::string target;    // where the file ends up
    std::string temporary; // the new file beside it, renamed over it at close; empty when in place
    std::string pending;   // bytes not yet written
    long written = 0;
    bool keeps_older = false; // written in place: `older` goes back if the write fails
    std::string older;        // the older target's bytes
};

namespace {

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

// Opens a new file in the target's folder, with the mode the target has or
// a new file would get.
int open_beside(Stream* stream, const struct stat* existing) {
    std::string pattern = folder_of(stream->target) + "/.vortanex-XXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) return -1;
    mode_t mode = 0;
    if (existing != nullptr) {
        mode = existing->st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    stream->temporary = pattern;
    return fd;
}

// Opens an existing target to be written in place, keeping its bytes so that
// a failed write can put them back.
void open_in_place_keeping_older(Stream* stream) {
    stream->fd = ::open(stream->target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (stream->fd >= 0) {
        char chunk[65536];
        ssize_t got;
        while ((got = ::read(stream->fd, chunk, sizeof chunk)) > 0)
            stream->older.append(chunk, static_cast<size_t>(got));
        stream->keeps_older =
            got == 0 && ::lseek(stream->fd, 0, SEEK_SET) == 0 && ::ftruncate(stream->fd, 0) == 0;
        if (stream->keeps_older) return;
        ::close(stream->fd);
    }
    stream->older.clear();
    stream->fd = ::open(stream->target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
}

// Puts the older target's bytes back after a failed write in place.
void put_older_back(Stream* stream) {
    if (::ftruncate(stream->fd, 0) != 0) return;
    size_t done = 0;
    while (done < stream->older.size()) {
        ssize_t n = ::pwrite(stream->fd, stream->older.data() + done, stream->older.size() - done,
                             static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

} // namespace

Stream* create_stream(const char* name, bool text_mode) {
    if (machine.forced_create_failure != 0) {
        fail_with(machine.forced_create_failure);
        machine.forced_create_failure = 0;
        return nullptr;
    }
    auto* stream = new Stream;
    stream->text_mode = text_mode;
    stream->target = host_file_name(name);
    if (stream->target.empty()) {
        delete stream;
        fail_with(ENOENT);
        return nullptr;
    }

    struct stat info {};
    bool exists = ::stat(stream->target.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        // A device, FIFO or the like is written in place, as it always was.
        if (S_ISDIR(info.st_mode)) {
            delete stream;
            fail_with(EISDIR);
            return nullptr;
        }
        stream->fd = ::open(stream->target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    } else {
        if (exists && ::access(stream->target.c_str(), W_OK) != 0) {
            int saved = errno;
            delete stream;
            fail_with(saved);
            return nullptr;
        }
        // A link is followed, so that the file it names is the one replaced.
        if (char* real = ::realpath(stream->target.c_str(), nullptr)) {
            stream->target = real;
            std::free(real);
        }
        stream->fd = open_beside(stream, exists ? &info : nullptr);
        // A writable file in a folder where no new file may be made is still
        // written, in place, as it always could be.
        if (stream->fd < 0 && exists && (errno == EACCES || errno == EPERM || errno == EROFS))
            open_in_place_keeping_older(stream);
    }
    if (stream->fd < 0) {
        int saved = errno;
        delete stream;
        fail_with(saved);
        return nullptr;
    }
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

void print_stream(Stream* stream, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = format_text(format, arguments);
    va_end(arguments);
    write_stream(stream, text.data(), text.size());
}

bool close_stream(Stream* stream) {
    flush_stream(stream);
    int saved = errno;
    bool good = !stream->failed;
    if (good && !stream->temporary.empty() && ::fsync(stream->fd) != 0) {
        good = false;
        saved = errno;
    }
    if (!good && stream->keeps_older) put_older_back(stream);
    if (::close(stream->fd) != 0 && good) {
        good = false;
        saved = errno;
    }
    if (!stream->temporary.empty()) {
        if (good && ::rename(stream->temporary.c_str(), stream->target.c_str()) != 0) {
            good = false;
            saved = errno;
        }
        if (!good) ::unlink(stream->temporary.c_str());
    }
    if (!good) fail_with(saved);
    delete stream;
    return good;
}
