// What keeps an output target safe: the links it may be written through, the
// part folders beside it, and the named copies of its older bytes.
#include "pc/target_files.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int MOST_LINKS_FOLLOWED = 40; // the kernel's own limit
constexpr int PART_FOLDER_TRIES = 8;
constexpr char PART_FOLDER_PREFIX[] = ".vortanex-";
constexpr size_t RANDOM_LETTERS = 6; // the XXXXXX of mkdtemp and mkstemp
constexpr char OLDER_COPY_PREFIX[] = "vortanex-older-";
constexpr mode_t WHOLE_COPY_MODE = 0400; // a copy of older bytes once it is whole
constexpr time_t EMPTY_COPY_AGE_S = 60;  // an empty copy this old is no running write's

// The reasons of a refused link.
constexpr char DANGLING_LINK[] = "refused: a link that points to no file";
constexpr char PROTECTED_LINK[] =
    "refused: a link of another user in a sticky world-writable folder";

// Whether the kernel's link protection would follow this link: the user owns
// it, its folder is not both sticky and world-writable, or the folder's
// owner owns the link.
bool link_may_be_followed(const std::string& link, const struct stat& link_info) {
    if (link_info.st_uid == ::geteuid()) return true;
    struct stat folder {};
    if (::stat(folder_of(link).c_str(), &folder) != 0) return true; // the walk itself fails there
    if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
    return folder.st_uid == link_info.st_uid;
}

// Judges each link on the way from a name that is a link to the file it
// leads to, whose status `info` ends with; false (errno set, `refusal` the
// reason) at the first that may not be followed, or when the last one points
// to no file.
bool judge_links(const std::string& name, struct stat& info, std::string& refusal) {
    std::string hop = name;
    for (int followed = 0; S_ISLNK(info.st_mode); ++followed) {
        if (followed == MOST_LINKS_FOLLOWED) {
            errno = ELOOP;
            return false;
        }
        if (!link_may_be_followed(hop, info)) {
            refusal = PROTECTED_LINK;
            errno = EACCES;
            return false;
        }
        char link[PATH_MAX];
        ssize_t n = ::readlink(hop.c_str(), link, sizeof link - 1);
        if (n < 0) return false;
        link[n] = '\0';
        hop = link[0] == '/' ? std::string(link) : folder_of(hop) + "/" + link;
        if (::lstat(hop.c_str(), &info) != 0) {
            if (errno != ENOENT && errno != ENOTDIR) return false;
            refusal = DANGLING_LINK;
            errno = ENOENT;
            return false;
        }
    }
    return true;
}

// Whether a name is one that mkdtemp or mkstemp made of a prefix.
bool made_of(const char* name, const char* prefix) {
    size_t length = std::strlen(prefix);
    if (std::strncmp(name, prefix, length) != 0 || std::strlen(name) != length + RANDOM_LETTERS)
        return false;
    for (const char* c = name + length; *c != '\0'; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)) == 0) return false;
    return true;
}

// Removes one part folder of a folder when no run holds it. A part folder
// holds its part file and nothing else: a folder of that name that holds
// more is not one, and is left alone.
void remove_if_abandoned(int folder_fd, const char* name) {
    int part = ::openat(folder_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (part < 0) return;
    if (::flock(part, LOCK_EX | LOCK_NB) != 0) { // a running write holds it, or no lock can be had
        ::close(part);
        return;
    }
    std::vector<std::string> inside;
    int listed = ::dup(part);
    if (DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr) {
        while (dirent* entry = ::readdir(listing))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                inside.emplace_back(entry->d_name);
        ::closedir(listing);
    } else if (listed >= 0) {
        ::close(listed);
    }
    struct stat file {};
    bool part_file_only =
        inside.empty() || (inside.size() == 1 &&
                           ::fstatat(part, inside[0].c_str(), &file, AT_SYMLINK_NOFOLLOW) == 0 &&
                           S_ISREG(file.st_mode));
    if (part_file_only && (inside.empty() || ::unlinkat(part, inside[0].c_str(), 0) == 0))
        ::unlinkat(folder_fd, name, AT_REMOVEDIR);
    ::close(part);
}

// Makes a named copy of a target's bytes in one folder: made, locked, filled
// and synced; -1 (errno set) when that fails, and nothing is left.
int make_older_copy(const std::string& folder, int target_fd, const struct stat& target,
                    std::string& path) {
    std::string pattern = folder + "/" + OLDER_COPY_PREFIX + std::to_string(target.st_dev) + "-" +
                          std::to_string(target.st_ino) + "-XXXXXX";
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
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

// Whether an open file holds the same bytes as a named one.
bool holds_same_bytes(int fd, const std::string& path) {
    int other = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (other < 0) return false;
    struct stat one {};
    struct stat two {};
    bool same = ::fstat(fd, &one) == 0 && ::fstat(other, &two) == 0 && one.st_size == two.st_size;
    char a[16384];
    char b[sizeof a];
    for (off_t at = 0; same && at < one.st_size;) {
        ssize_t got = ::pread(fd, a, sizeof a, at);
        same = got > 0 && ::pread(other, b, static_cast<size_t>(got), at) == got &&
               std::memcmp(a, b, static_cast<size_t>(got)) == 0;
        at += got;
    }
    ::close(other);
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
void settle_older_copies_in(const std::string& folder, const std::string& target_file,
                            const struct stat& target, const char* name) {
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
                holds_same_bytes(fd, target_file)) {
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

std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string last_part_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool follow_target_links(const std::string& name, std::string& file, std::string& refusal) {
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        file = name;
        return true;
    }
    if (!judge_links(name, info, refusal)) return false;
    // The file as the kernel reaches it through the links: the one judged,
    // unless a link changed meanwhile.
    int fd = ::open(name.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) refusal = DANGLING_LINK;
        return false;
    }
    struct stat reached {};
    if (::fstat(fd, &reached) != 0 || reached.st_dev != info.st_dev ||
        reached.st_ino != info.st_ino) {
        ::close(fd);
        errno = EAGAIN;
        return false;
    }
    char path[PATH_MAX];
    std::string magic = "/proc/self/fd/" + std::to_string(fd);
    ssize_t n = ::readlink(magic.c_str(), path, sizeof path - 1);
    ::close(fd);
    if (n > 0 && path[0] == '/') {
        file.assign(path, static_cast<size_t>(n));
        return true;
    }
    char* real = ::realpath(name.c_str(), nullptr); // no /proc
    if (real == nullptr) return false;
    file = real;
    std::free(real);
    return true;
}

void remove_abandoned_part_folders(const std::string& folder) {
    // Where the file system counts a folder's subfolders in its links (2 and
    // one a subfolder), a folder with none holds no part folder.
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || info.st_nlink == 2) return;
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return;
    while (dirent* entry = ::readdir(listing))
        if (made_of(entry->d_name, PART_FOLDER_PREFIX))
            remove_if_abandoned(::dirfd(listing), entry->d_name);
    ::closedir(listing);
}

int hold_folder_of_parts(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) remove_abandoned_part_folders(folder);
    while (::flock(fd, LOCK_SH) != 0 && errno == EINTR) {
    }
    return fd;
}

int make_part_folder(const std::string& folder, std::string& path) {
    for (int attempt = 0; attempt < PART_FOLDER_TRIES; ++attempt) {
        std::string pattern = folder + "/" + PART_FOLDER_PREFIX + "XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) return -1;
        int fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue; // another run took it for abandoned already
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        // Another run may have removed it before the lock was had.
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && held.st_nlink > 0 && ::lstat(pattern.c_str(), &named) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            path = pattern;
            return fd;
        }
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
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

void settle_older_bytes_of_killed_runs(const std::string& target_file, const struct stat& target,
                                       const char* name) {
    const char* chosen = chosen_temporary_folder();
    struct stat chosen_info {};
    struct stat system_info {};
    bool apart = chosen == nullptr || ::stat(chosen, &chosen_info) != 0 ||
                 ::stat(P_tmpdir, &system_info) != 0 || chosen_info.st_dev != system_info.st_dev ||
                 chosen_info.st_ino != system_info.st_ino;
    if (chosen != nullptr) settle_older_copies_in(chosen, target_file, target, name);
    if (apart) settle_older_copies_in(P_tmpdir, target_file, target, name);
}
