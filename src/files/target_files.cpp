// What keeps an output target safe: the way to it walked once under the link
// rule, its file checked where it is opened, the part folders beside it, the
// older target's attributes, and the named copies of its older bytes.
#include "files/target_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int MOST_LINKS_FOLLOWED = 40;   // the kernel's own limit
constexpr long PROC_FILE_SYSTEM = 0x9fa0; // statfs's f_type of /proc (PROC_SUPER_MAGIC)
constexpr int PART_FOLDER_TRIES = 8;
constexpr char PART_FOLDER_PREFIX[] = ".vortanex-";
constexpr size_t RANDOM_LETTERS = 6; // as the XXXXXX of mkdtemp and mkstemp
constexpr char RANDOM_ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr char OLDER_COPY_PREFIX[] = "vortanex-older-";
constexpr mode_t WHOLE_COPY_MODE = 0400;        // a copy of older bytes once it is whole
constexpr time_t EMPTY_COPY_AGE_S = 60;         // an empty copy this old is no running write's
constexpr char DELETED_SUFFIX[] = " (deleted)"; // of a /proc link to a file with no name left

// The reasons of a refused link.
constexpr char DANGLING_LINK[] = "refused: a link that points to no file";
constexpr char PROTECTED_LINK[] =
    "refused: a link of another user in a sticky world-writable folder";

// The path through /proc by which an open descriptor is opened again: the
// very file it holds, whatever its names have become.
std::string descriptor_path(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// Adds the names of a path (those between its slashes; "." and ".." among
// them) before the names still to be walked.
void put_names_first(std::deque<std::string>& names, const std::string& path) {
    std::vector<std::string> found;
    for (size_t start = 0; start < path.size();) {
        size_t end = std::min(path.find('/', start), path.size());
        if (end > start) found.emplace_back(path, start, end - start);
        start = end + 1;
    }
    names.insert(names.begin(), found.begin(), found.end());
}

// Whether the kernel's link protection would follow a link in an open
// folder: the user owns it, the folder is not both sticky and world-writable,
// or the folder's owner owns the link.
bool link_may_be_followed(int folder_fd, const struct stat& link) {
    if (link.st_uid == ::geteuid()) return true;
    struct stat folder {};
    if (::fstat(folder_fd, &folder) != 0) return false;
    if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
    return folder.st_uid == link.st_uid;
}

// The text of an open link (O_PATH | O_NOFOLLOW); false (errno set) when it
// cannot be read.
bool read_link_text(int link_fd, std::string& text) {
    char buffer[PATH_MAX];
    ssize_t n = ::readlinkat(link_fd, "", buffer, sizeof buffer);
    if (n < 0) return false;
    if (static_cast<size_t>(n) == sizeof buffer) {
        errno = ENAMETOOLONG;
        return false;
    }
    text.assign(buffer, static_cast<size_t>(n));
    return true;
}

// Whether only the kernel can follow a link: one of /proc's whose text is no
// path (an open pipe or socket, /proc/self), or names a file that has no
// name left.
bool only_the_kernel_follows(int link_fd, const std::string& text) {
    struct statfs system {};
    if (::fstatfs(link_fd, &system) != 0 || system.f_type != PROC_FILE_SYSTEM) return false;
    size_t suffix = sizeof DELETED_SUFFIX - 1;
    return text.empty() || text[0] != '/' ||
           (text.size() >= suffix &&
            text.compare(text.size() - suffix, suffix, DELETED_SUFFIX) == 0);
}

// Whether a file opened again is the one a walk found: the same device,
// inode, type, owner and number of names.
bool same_checked_file(const struct stat& opened, const struct stat& checked) {
    return opened.st_dev == checked.st_dev && opened.st_ino == checked.st_ino &&
           (opened.st_mode & S_IFMT) == (checked.st_mode & S_IFMT) &&
           opened.st_uid == checked.st_uid && opened.st_nlink == checked.st_nlink;
}

// The current folder, held open while a batch's worker runs (hold_current_folder).
int held_current_folder = -1;

// Opens the current folder (O_PATH): a copy of the one held open, where it is.
int open_current_folder() {
    if (held_current_folder >= 0) return ::fcntl(held_current_folder, F_DUPFD_CLOEXEC, 0);
    return ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Opens the folders of a name's way at once where none of them is a link,
// which the walk then has no link to judge on (openat2 with
// RESOLVE_NO_SYMLINKS: the kernel refuses every link on the way); the last
// part is left in `names` for the walk. -1 where that cannot be had (a link on
// the way, an older kernel, a name that ends in a folder, any failure, whose
// reason the walk part by part then finds).
int open_folders_without_links(const std::string& name, std::deque<std::string>& names) {
    size_t slash = name.rfind('/');
    if (slash == std::string::npos || slash == 0) return -1;
    std::string last = name.substr(slash + 1);
    if (last.empty() || last == "." || last == "..") return -1;
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    std::string folders = name.substr(0, slash);
    auto fd = static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, folders.c_str(), &how, sizeof how));
    if (fd < 0) return -1;
    names.push_back(std::move(last));
    return fd;
}

// Fails a walk: what it held is closed, errno and the reason set.
bool fail_walk(int& at, int next, int error, const char* reason, std::string& refusal) {
    if (next >= 0) ::close(next);
    if (at >= 0) ::close(at);
    at = -1;
    if (reason != nullptr) refusal = reason;
    errno = error;
    return false;
}

// Whether a name is one that make_part_folder or mkstemp made of a prefix.
bool made_of(const char* name, const char* prefix) {
    size_t length = std::strlen(prefix);
    if (std::strncmp(name, prefix, length) != 0 || std::strlen(name) != length + RANDOM_LETTERS)
        return false;
    for (const char* c = name + length; *c != '\0'; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)) == 0) return false;
    return true;
}

// The names in an open folder other than . and .. (the descriptor stays open).
std::vector<std::string> list_folder(int folder_fd) {
    std::vector<std::string> names;
    int listed = ::dup(folder_fd);
    DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (listing == nullptr) {
        if (listed >= 0) ::close(listed);
        return names;
    }
    ::rewinddir(listing);
    while (dirent* entry = ::readdir(listing))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    ::closedir(listing);
    return names;
}

// Removes one part folder of an open folder when it is the user's and no run
// holds it, with whatever it holds (part files; a folder inside it, which no
// run makes, keeps it).
void remove_if_abandoned(int folder_fd, const char* name) {
    int part = ::openat(folder_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (part < 0) return;
    struct stat held {};
    // A running write holds it, or it is not the user's, or no lock can be had.
    if (::fstat(part, &held) != 0 || held.st_uid != ::geteuid() ||
        ::flock(part, LOCK_EX | LOCK_NB) != 0) {
        ::close(part);
        return;
    }
    for (const std::string& inside : list_folder(part))
        ::unlinkat(part, inside.c_str(), 0);
    if (part_folder_is_there(folder_fd, name, part)) ::unlinkat(folder_fd, name, AT_REMOVEDIR);
    ::close(part);
}

// The names of the extended attributes of a file, by its path or its
// descriptor (path null), one after another each ended by a zero byte; false
// (errno set) when they cannot be read. A file system without them has none.
bool list_attributes(const char* path, int fd, std::string& names) {
    for (;;) {
        ssize_t n = path != nullptr ? ::listxattr(path, nullptr, 0) : ::flistxattr(fd, nullptr, 0);
        if (n < 0 && errno == ENOTSUP) n = 0;
        if (n < 0) return false;
        names.resize(static_cast<size_t>(n));
        if (n == 0) return true;
        ssize_t got = path != nullptr ? ::listxattr(path, names.data(), names.size())
                                      : ::flistxattr(fd, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false; // ERANGE: it grew meanwhile
    }
}

// The value of one extended attribute of a file, by its path or its
// descriptor (path null); false (errno set) when it cannot be read.
bool read_attribute(const char* path, int fd, const char* name, std::string& value) {
    for (;;) {
        ssize_t n = path != nullptr ? ::getxattr(path, name, nullptr, 0)
                                    : ::fgetxattr(fd, name, nullptr, 0);
        if (n < 0) return false;
        value.resize(static_cast<size_t>(n));
        if (n == 0) return true;
        ssize_t got = path != nullptr ? ::getxattr(path, name, value.data(), value.size())
                                      : ::fgetxattr(fd, name, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;
    }
}

// Splits a list of attribute names, each ended by a zero byte.
std::vector<std::string> split_attribute_names(const std::string& names) {
    std::vector<std::string> split;
    for (size_t at = 0; at < names.size();) {
        size_t end = names.find('\0', at);
        if (end == std::string::npos) end = names.size();
        if (end > at) split.emplace_back(names, at, end - at);
        at = end + 1;
    }
    return split;
}

// Makes a named copy of a target's bytes in one folder: made, locked, filled
// and synced; -1 (errno set) when that fails, and nothing is left.
int make_older_copy(const std::string& folder, int target_fd, const struct stat& target,
                    std::string& path) {
    std::string pattern = folder + "/" + OLDER_COPY_PREFIX + std::to_string(target.st_dev) + "-" +
                          std::to_string(target.st_ino) + "-XXXXXX";
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC); // O_EXCL: never through a link
    if (fd < 0) return -1;
    // Locked before its first byte: a copy that holds bytes and no lock is
    // one that a killed run left.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    errno = 0;
    // Made read-only once whole: a copy that can still be written was cut
    // short by a kill before its run touched the target.
    if (!copy_file_bytes(target_fd, fd) || ::fsync(fd) != 0 || ::fchmod(fd, WHOLE_COPY_MODE) != 0) {
        int saved = errno == 0 ? EIO : errno;
        ::unlink(pattern.c_str());
        ::close(fd);
        errno = saved;
        return -1;
    }
    path = pattern;
    return fd;
}

// Whether two open files hold the same bytes.
bool hold_same_bytes(int one_fd, int two_fd) {
    struct stat one {};
    struct stat two {};
    bool same =
        ::fstat(one_fd, &one) == 0 && ::fstat(two_fd, &two) == 0 && one.st_size == two.st_size;
    char a[16384];
    char b[sizeof a];
    for (off_t at = 0; same && at < one.st_size;) {
        ssize_t got = ::pread(one_fd, a, sizeof a, at);
        same = got > 0 && ::pread(two_fd, b, static_cast<size_t>(got), at) == got &&
               std::memcmp(a, b, static_cast<size_t>(got)) == 0;
        at += got;
    }
    return same;
}

// The folder that TMPDIR names, or null when it names none.
const char* chosen_temporary_folder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : nullptr;
}

// Settles the copies of a target's older bytes in one folder that the
// user's killed runs left (no run holds them): a copy made only in part, or
// one that holds what the target holds, is removed; any other is named.
void settle_older_copies_in(const std::string& folder, int target_fd, const struct stat& target,
                            const char* name) {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return;
    std::string prefix = OLDER_COPY_PREFIX + std::to_string(target.st_dev) + "-" +
                         std::to_string(target.st_ino) + "-";
    while (dirent* entry = ::readdir(listing)) {
        if (!made_of(entry->d_name, prefix.c_str())) continue;
        int fd = ::openat(::dirfd(listing), entry->d_name,
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        // Looked at only once it is locked: the copy of a run that has just
        // ended has no name left by then. A fresh empty one may be a running
        // write's that is not locked yet.
        struct stat copy {};
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0 && ::fstat(fd, &copy) == 0 &&
            S_ISREG(copy.st_mode) && copy.st_uid == ::geteuid() && copy.st_nlink > 0 &&
            (copy.st_size > 0 || copy.st_mtime + EMPTY_COPY_AGE_S < std::time(nullptr))) {
            std::string copy_path = folder + "/" + entry->d_name;
            if ((copy.st_mode & 07777) != WHOLE_COPY_MODE || copy.st_size == 0 ||
                hold_same_bytes(fd, target_fd)) {
                ::unlinkat(::dirfd(listing), entry->d_name, 0);
            } else {
                char text[PATH_MAX + 96];
                std::snprintf(text, sizeof text,
                              "a run that was killed while writing it left its older bytes in %s",
                              copy_path.c_str());
                add_file_note(name, text);
            }
        }
        ::close(fd);
    }
    ::closedir(listing);
}

} // namespace

bool reach_target(const std::string& name, TargetPlace& place, std::string& refusal) {
    place = TargetPlace{};
    if (name.empty()) {
        errno = ENOENT;
        return false;
    }
    std::deque<std::string> names;
    int at = open_folders_without_links(name, names);
    if (at < 0) {
        at = name[0] == '/' ? ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC) : open_current_folder();
        if (at < 0) return false;
        put_names_first(names, name);
    }
    // "out/" names a folder, whatever its last part is.
    bool folder_named = name.back() == '/';
    bool through_last_link = false; // the last name was a link, followed now
    int links = 0;
    while (!names.empty()) {
        std::string part = std::move(names.front());
        names.pop_front();
        bool last = names.empty() && !folder_named;
        int next = ::openat(at, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            int error = errno;
            if (through_last_link && (error == ENOENT || error == ENOTDIR))
                return fail_walk(at, -1, ENOENT, DANGLING_LINK, refusal);
            if (error == ENOENT && last) { // a new target
                place.folder_fd = at;
                place.last = part;
                return true;
            }
            return fail_walk(at, -1, error, nullptr, refusal);
        }
        struct stat info {};
        if (::fstat(next, &info) != 0) return fail_walk(at, next, errno, nullptr, refusal);
        if (S_ISLNK(info.st_mode)) {
            if (++links > MOST_LINKS_FOLLOWED) return fail_walk(at, next, ELOOP, nullptr, refusal);
            if (!link_may_be_followed(at, info))
                return fail_walk(at, next, EACCES, PROTECTED_LINK, refusal);
            std::string text;
            if (!read_link_text(next, text)) return fail_walk(at, next, errno, nullptr, refusal);
            if (text.empty()) return fail_walk(at, next, ENOENT, nullptr, refusal);
            through_last_link = through_last_link || names.empty();
            if (only_the_kernel_follows(next, text)) {
                ::close(next);
                next = ::openat(at, part.c_str(), O_PATH | O_CLOEXEC);
                if (next < 0) return fail_walk(at, -1, errno, nullptr, refusal);
                if (::fstat(next, &info) != 0) return fail_walk(at, next, errno, nullptr, refusal);
                if (last) { // a pipe or the like: it has no folder to write beside it
                    ::close(at);
                    place.file_fd = next;
                    place.file = info;
                    return true;
                }
                if (!S_ISDIR(info.st_mode)) return fail_walk(at, next, ENOTDIR, nullptr, refusal);
                ::close(at);
                at = next;
                continue;
            }
            ::close(next);
            if (text[0] == '/') {
                ::close(at);
                at = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (at < 0) return false;
            }
            put_names_first(names, text);
            continue;
        }
        if (last) {
            place.folder_fd = at;
            place.last = part;
            place.file_fd = next;
            place.file = info;
            return true;
        }
        if (!S_ISDIR(info.st_mode)) {
            if (through_last_link) return fail_walk(at, next, ENOENT, DANGLING_LINK, refusal);
            return fail_walk(at, next, ENOTDIR, nullptr, refusal);
        }
        ::close(at);
        at = next;
    }
    // The name ends in a folder ("out/", "/", a link to a folder).
    place.file_fd = at;
    if (::fstat(at, &place.file) != 0) {
        leave_target(place);
        return false;
    }
    return true;
}

void leave_target(TargetPlace& place) {
    if (place.folder_fd >= 0) ::close(place.folder_fd);
    if (place.file_fd >= 0) ::close(place.file_fd);
    place = TargetPlace{};
}

int open_checked_file(const TargetPlace& place, int flags) {
    if (place.file_fd < 0) {
        errno = ENOENT;
        return -1;
    }
    flags |= O_CLOEXEC | O_NOCTTY;
    int fd = ::open(descriptor_path(place.file_fd).c_str(), flags);
    // Without /proc, by its name in its folder, never through a link; what
    // is opened so is checked below as well.
    if (fd < 0 && errno == ENOENT && place.folder_fd >= 0)
        fd = ::openat(place.folder_fd, place.last.c_str(), flags | O_NOFOLLOW);
    if (fd < 0) return -1;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !same_checked_file(opened, place.file)) {
        ::close(fd);
        errno = EAGAIN;
        return -1;
    }
    return fd;
}

bool may_write_checked_file(const TargetPlace& place) {
    if (::faccessat(place.file_fd, "", W_OK, AT_EMPTY_PATH) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    return ::access(descriptor_path(place.file_fd).c_str(), W_OK) == 0; // an older kernel
}

void hold_current_folder(bool hold) {
    if (held_current_folder >= 0) ::close(held_current_folder);
    held_current_folder = hold ? ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC) : -1;
}

bool reach_target_folder(const std::string& name, TargetPlace& place, std::string& refusal) {
    place = TargetPlace{};
    size_t slash = name.rfind('/');
    std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    // A name that ends in a folder ("out/", "x/.", "..") has no last part to make.
    if (last.empty() || last == "." || last == "..") return reach_target(name, place, refusal);
    // A bare name is in the current folder, which has no link to judge.
    int folder = slash == std::string::npos ? open_current_folder()
                                            : reach_folder(name.substr(0, slash + 1), refusal);
    if (folder < 0) return false;
    place.folder_fd = folder;
    place.last = last;
    return true;
}

int reach_folder(const std::string& path, std::string& refusal) {
    TargetPlace place;
    if (!reach_target(path + "/", place, refusal)) return -1;
    int fd = place.file_fd;
    place.file_fd = -1;
    leave_target(place);
    return fd;
}

int open_folder_by_rule(const std::string& path, std::string& refusal) {
    int reached = reach_folder(path, refusal);
    if (reached < 0) return -1;
    int fd = ::openat(reached, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int saved = errno;
    ::close(reached);
    errno = saved;
    return fd;
}

void remove_abandoned_part_folders(int folder_fd) {
    // Where the file system counts a folder's subfolders in its links (2 and
    // one a subfolder), a folder with none holds no part folder.
    struct stat info {};
    if (::fstat(folder_fd, &info) != 0 || info.st_nlink == 2) return;
    for (const std::string& name : list_folder(folder_fd))
        if (made_of(name.c_str(), PART_FOLDER_PREFIX)) remove_if_abandoned(folder_fd, name.c_str());
}

int hold_folder_of_parts(int folder_fd) {
    int fd = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) remove_abandoned_part_folders(fd);
    while (::flock(fd, LOCK_SH) != 0 && errno == EINTR) {
    }
    return fd;
}

int make_part_folder(int folder_fd, std::string& name) {
    for (int attempt = 0; attempt < PART_FOLDER_TRIES; ++attempt) {
        unsigned char random[RANDOM_LETTERS];
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
            for (size_t i = 0; i < sizeof random; ++i) // no entropy at hand: the time
                random[i] = static_cast<unsigned char>(std::rand() ^ (std::time(nullptr) >> i));
        }
        std::string made = PART_FOLDER_PREFIX;
        for (unsigned char byte : random)
            made.push_back(RANDOM_ALPHABET[byte % (sizeof RANDOM_ALPHABET - 1)]);
        if (::mkdirat(folder_fd, made.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        int fd = ::openat(folder_fd, made.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue; // another run took it for abandoned already
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        // Another run may have removed it before the lock was had.
        if (part_folder_is_there(folder_fd, made, fd)) {
            name = made;
            return fd;
        }
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

bool part_folder_is_there(int folder_fd, const std::string& name, int part_fd) {
    struct stat held {};
    struct stat named {};
    return ::fstat(part_fd, &held) == 0 && held.st_nlink > 0 &&
           ::fstatat(folder_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

bool keep_extended_attributes(const TargetPlace& older, int fd) {
    // By the older file's descriptor through /proc, which needs no right to
    // read it; else through a descriptor opened to read it.
    std::string path = descriptor_path(older.file_fd);
    const char* from = path.c_str();
    int reader = -1;
    std::string names;
    bool listed = list_attributes(from, -1, names);
    if (!listed && errno == ENOENT) {
        from = nullptr;
        reader = open_checked_file(older, O_RDONLY | O_NONBLOCK);
        listed = reader >= 0 && list_attributes(nullptr, reader, names);
    }
    std::vector<std::string> kept = split_attribute_names(names);
    // Those the new file got and the older one has not go first: an ACL that
    // the folder gives new files.
    std::string made_names;
    if (listed && list_attributes(nullptr, fd, made_names))
        for (const std::string& made : split_attribute_names(made_names))
            if (std::find(kept.begin(), kept.end(), made) == kept.end())
                ::fremovexattr(fd, made.c_str());
    bool good = listed;
    for (size_t i = 0; good && i < kept.size(); ++i) {
        std::string value;
        std::string now;
        good = read_attribute(from, reader, kept[i].c_str(), value) &&
               (::fsetxattr(fd, kept[i].c_str(), value.data(), value.size(), 0) == 0 ||
                (read_attribute(nullptr, fd, kept[i].c_str(), now) && now == value));
    }
    if (reader >= 0) ::close(reader);
    if (!good) errno = EPERM;
    return good;
}

bool copy_file_bytes(int from, int to) {
    rlimit limit{};
    bool limited = ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != limit.rlim_max;
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (limited) ::setrlimit(RLIMIT_FSIZE, &raised);
    char chunk[65536];
    off_t at = 0;
    bool copied = true;
    for (bool more = true; more && copied;) {
        ssize_t got = ::pread(from, chunk, sizeof chunk, at);
        if (got < 0 && errno == EINTR) continue;
        copied = got >= 0;
        more = got > 0;
        for (ssize_t done = 0; copied && done < got;) {
            ssize_t n = ::pwrite(to, chunk + done, static_cast<size_t>(got - done), at + done);
            if (n < 0 && errno == EINTR) continue;
            copied = n > 0;
            done += n;
        }
        at += got;
    }
    int saved = errno;
    if (limited) ::setrlimit(RLIMIT_FSIZE, &limit);
    errno = saved;
    return copied;
}

int keep_older_bytes(int target_fd, const struct stat& target, std::string& path,
                     std::string& refusal) {
    if (const char* chosen = chosen_temporary_folder()) {
        int fd = make_older_copy(chosen, target_fd, target, path);
        if (fd >= 0) return fd;
        char text[256];
        std::snprintf(text, sizeof text,
                      "the temporary folder of TMPDIR failed (%s); %s was used instead",
                      std::strerror(errno), P_tmpdir);
        add_file_note(chosen, text);
    }
    int fd = make_older_copy(P_tmpdir, target_fd, target, path);
    if (fd < 0) {
        int saved = errno;
        char text[256];
        std::snprintf(text, sizeof text, "its older bytes could not be kept in %s: %s", P_tmpdir,
                      std::strerror(saved));
        refusal = text;
        errno = saved;
    }
    return fd;
}

void settle_older_bytes_of_killed_runs(int target_fd, const struct stat& target, const char* name) {
    const char* chosen = chosen_temporary_folder();
    struct stat chosen_info {};
    struct stat system_info {};
    bool apart = chosen == nullptr || ::stat(chosen, &chosen_info) != 0 ||
                 ::stat(P_tmpdir, &system_info) != 0 || chosen_info.st_dev != system_info.st_dev ||
                 chosen_info.st_ino != system_info.st_ino;
    if (chosen != nullptr) settle_older_copies_in(chosen, target_fd, target, name);
    if (apart) settle_older_copies_in(P_tmpdir, target_fd, target, name);
}
