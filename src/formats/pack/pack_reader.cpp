// Packs read through libarchive from an open file: its own read, skip and
// seek over the descriptor (so that a ZIP is read by its central directory),
// every member's data counted against the bytes read, and what a member
// leaves unread passed over without unpacking it where the format allows.
// libarchive is loaded when the first pack is opened, not at the program's
// start (a fully static build is linked to it instead).
#include "formats/pack/pack_reader.h"

#include "pc/host_libraries.h"

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t READ_BLOCK_BYTES = 64 * 1024;
constexpr size_t PASS_OVER_BYTES = 64 * 1024;

constexpr HostLibrary LIBARCHIVE = {"libarchive.so.13", "libarchive13"};

// The functions of libarchive that a pack is read by, each archive_NAME
// (archive.h, archive_entry.h): one list for their table, and for finding
// them in the library or taking those the program is linked to.
#define VORTANEX_LIBARCHIVE_FUNCTIONS(F)                                                           \
    F(read_new)                                                                                    \
    F(read_free)                                                                                   \
    F(read_support_filter_all)                                                                     \
    F(read_support_format_all)                                                                     \
    F(read_set_read_callback)                                                                      \
    F(read_set_skip_callback)                                                                      \
    F(read_set_seek_callback)                                                                      \
    F(read_set_callback_data)                                                                      \
    F(read_open1)                                                                                  \
    F(read_next_header)                                                                            \
    F(read_data)                                                                                   \
    F(read_data_skip)                                                                              \
    F(set_error)                                                                                   \
    F(error_string)                                                                                \
    F(filter_count)                                                                                \
    F(filter_code)                                                                                 \
    F(filter_bytes)                                                                                \
    F(format)                                                                                      \
    F(format_name)                                                                                 \
    F(entry_pathname)                                                                              \
    F(entry_pathname_utf8)                                                                         \
    F(entry_filetype)                                                                              \
    F(entry_size)                                                                                  \
    F(entry_size_is_set)                                                                           \
    F(entry_mtime)                                                                                 \
    F(entry_mtime_is_set)                                                                          \
    F(entry_mtime_nsec)

// libarchive's functions, typed as its headers declare them.
struct ArchiveFunctions {
#define VORTANEX_DECLARE(name) decltype(&::archive_##name) name = nullptr;
    VORTANEX_LIBARCHIVE_FUNCTIONS(VORTANEX_DECLARE)
#undef VORTANEX_DECLARE
};

} // namespace

struct Pack {
    void* library = nullptr; // libarchive, opened for the pack (null when linked in)
    ArchiveFunctions libarchive;
    struct archive* reader = nullptr;
    int fd = -1;
    PackLimits limits;
    std::vector<uint8_t> block;       // what the reader reads the file into
    std::vector<uint8_t> passed_over; // the unpacked bytes of what is passed over
    size_t members = 0;
    uint64_t unpacked_bytes = 0;
    bool data_left = false; // the member read last has data not yet read
};

namespace {

// Gives the pack libarchive's functions: found in the library, opened for the
// pack, or those the program is linked to; false with the reason (the library
// and its Debian package) when the library cannot be had.
bool load_archive_functions(Pack& pack, std::string& reason) {
#if VORTANEX_LINKED_PACK_LIBRARIES
    if (!check_linked_library(LIBARCHIVE, reason)) return false;
#define VORTANEX_TAKE(name) pack.libarchive.name = &::archive_##name;
    VORTANEX_LIBARCHIVE_FUNCTIONS(VORTANEX_TAKE)
#undef VORTANEX_TAKE
    return true;
#else
    pack.library = open_host_library(LIBARCHIVE, reason);
    if (pack.library == nullptr) return false;
#define VORTANEX_FIND(name)                                                                        \
    if (!find_host_function(pack.library, LIBARCHIVE, "archive_" #name, pack.libarchive.name,      \
                            reason))                                                               \
        return false;
    VORTANEX_LIBARCHIVE_FUNCTIONS(VORTANEX_FIND)
#undef VORTANEX_FIND
    return true;
#endif
}

// libarchive's read: the next block of the file.
la_ssize_t read_block(struct archive* reader, void* context, const void** buffer) {
    auto& pack = *static_cast<Pack*>(context);
    for (;;) {
        ssize_t got = ::read(pack.fd, pack.block.data(), pack.block.size());
        if (got >= 0) {
            *buffer = pack.block.data();
            return got;
        }
        if (errno != EINTR) {
            pack.libarchive.set_error(reader, errno, "%s", std::strerror(errno));
            return -1;
        }
    }
}

// libarchive's skip: passed over by a seek, where the file can seek.
la_int64_t skip_bytes(struct archive* /*reader*/, void* context, la_int64_t request) {
    auto& pack = *static_cast<Pack*>(context);
    if (::lseek(pack.fd, request, SEEK_CUR) < 0) return 0; // read through instead
    return request;
}

// libarchive's seek, by which it reads a ZIP's central directory.
la_int64_t seek_to(struct archive* /*reader*/, void* context, la_int64_t offset, int whence) {
    auto& pack = *static_cast<Pack*>(context);
    off_t at = ::lseek(pack.fd, offset, whence);
    return at < 0 ? ARCHIVE_FATAL : at;
}

// The reason libarchive gives for what failed.
std::string explain(const Pack& pack) {
    const char* text = pack.libarchive.error_string(pack.reader);
    return text != nullptr && *text != '\0' ? text : "the pack cannot be read";
}

// Whether the format passes over a member's data without unpacking it: its
// members are packed one by one and the file is not compressed as a whole.
bool passes_over_without_unpacking(const Pack& pack) {
    const ArchiveFunctions& libarchive = pack.libarchive;
    if (libarchive.filter_count(pack.reader) > 1 &&
        libarchive.filter_code(pack.reader, 0) != ARCHIVE_FILTER_NONE)
        return false;
    switch (libarchive.format(pack.reader) & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_ZIP:
    case ARCHIVE_FORMAT_LHA:
    case ARCHIVE_FORMAT_TAR:
    case ARCHIVE_FORMAT_CPIO:
    case ARCHIVE_FORMAT_AR:
    case ARCHIVE_FORMAT_ISO9660:
        return true;
    default:
        return false;
    }
}

// Counts unpacked bytes against the packed bytes read; the reason when the
// pack unpacks to more than its limit allows.
std::string count_unpacked(Pack& pack, size_t bytes) {
    pack.unpacked_bytes += bytes;
    auto packed = static_cast<uint64_t>(pack.libarchive.filter_bytes(pack.reader, -1));
    if (pack.unpacked_bytes <= pack.limits.ratio_from_bytes ||
        pack.unpacked_bytes <= pack.limits.most_ratio * packed)
        return "";
    return "refused: it unpacks to more than " + std::to_string(pack.limits.most_ratio) +
           " times the bytes read (" + std::to_string(pack.unpacked_bytes) + " bytes from " +
           std::to_string(packed) + "), as a zip bomb does";
}

// Passes over what the member read last has left: by the format's own skip
// where it unpacks nothing, else unpacked and counted (so that a bomb cannot
// hide in a member that is not read).
bool pass_over_rest(Pack& pack, std::string& reason) {
    if (!pack.data_left) return true;
    pack.data_left = false;
    if (passes_over_without_unpacking(pack)) {
        if (pack.libarchive.read_data_skip(pack.reader) == ARCHIVE_FATAL) {
            reason = explain(pack);
            return false;
        }
        return true;
    }
    pack.passed_over.resize(PASS_OVER_BYTES);
    for (;;) {
        la_ssize_t got =
            pack.libarchive.read_data(pack.reader, pack.passed_over.data(), PASS_OVER_BYTES);
        if (got == 0) return true;
        if (got < 0) {
            if (got == ARCHIVE_FATAL) {
                reason = explain(pack);
                return false;
            }
            return true; // the member is broken; the next header may still be read
        }
        reason = count_unpacked(pack, static_cast<size_t>(got));
        if (!reason.empty()) return false;
    }
}

// A member's type from its header.
PackEntryType type_of(const ArchiveFunctions& libarchive, struct archive_entry* entry) {
    switch (libarchive.entry_filetype(entry)) {
    case AE_IFREG:
        return PackEntryType::REGULAR_FILE;
    case AE_IFDIR:
        return PackEntryType::FOLDER;
    default:
        return PackEntryType::OTHER;
    }
}

} // namespace

void PackCloser::operator()(Pack* pack) const {
    if (pack->reader != nullptr) pack->libarchive.read_free(pack->reader);
    if (pack->fd >= 0) ::close(pack->fd);
    close_host_library(pack->library);
    delete pack;
}

OpenPack open_pack(int fd, const PackLimits& limits, std::string& reason) {
    OpenPack pack(new Pack);
    pack->fd = fd;
    pack->limits = limits;
    pack->block.resize(READ_BLOCK_BYTES);
    if (!load_archive_functions(*pack, reason)) return nullptr;
    const ArchiveFunctions& libarchive = pack->libarchive;
    pack->reader = libarchive.read_new();
    if (pack->reader == nullptr) {
        reason = "out of memory";
        return nullptr;
    }
    libarchive.read_support_filter_all(pack->reader);
    libarchive.read_support_format_all(pack->reader);
    libarchive.read_set_read_callback(pack->reader, read_block);
    libarchive.read_set_skip_callback(pack->reader, skip_bytes);
    libarchive.read_set_seek_callback(pack->reader, seek_to);
    libarchive.read_set_callback_data(pack->reader, pack.get());
    if (libarchive.read_open1(pack->reader) != ARCHIVE_OK) {
        reason = explain(*pack);
        return nullptr;
    }
    return pack;
}

PackStep read_pack_member(Pack& pack, PackEntry& entry, std::string& reason) {
    if (!pass_over_rest(pack, reason)) return PackStep::FAILED;
    const ArchiveFunctions& libarchive = pack.libarchive;
    struct archive_entry* header = nullptr;
    int status = libarchive.read_next_header(pack.reader, &header);
    if (status == ARCHIVE_EOF) return PackStep::END;
    if (status == ARCHIVE_FATAL || header == nullptr) {
        reason = explain(pack);
        return PackStep::FAILED;
    }
    if (pack.members == pack.limits.most_members) {
        reason =
            "refused: it holds more than " + std::to_string(pack.limits.most_members) + " members";
        return PackStep::FAILED;
    }
    entry = PackEntry{};
    entry.number = pack.members++;
    const char* name = libarchive.entry_pathname(header);
    if (name == nullptr) name = libarchive.entry_pathname_utf8(header);
    entry.name = name != nullptr ? name : "";
    entry.type = type_of(libarchive, header);
    entry.size = libarchive.entry_size_is_set(header) != 0 ? libarchive.entry_size(header) : -1;
    entry.has_time = libarchive.entry_mtime_is_set(header) != 0;
    if (entry.has_time) {
        entry.time_s = libarchive.entry_mtime(header);
        entry.time_ns = libarchive.entry_mtime_nsec(header);
    }
    pack.data_left = true;
    return PackStep::MEMBER;
}

int64_t read_pack_data(Pack& pack, uint8_t* bytes, size_t most, bool& longer, bool& pack_ended,
                       std::string& reason) {
    longer = false;
    pack_ended = false;
    size_t got = 0;
    while (got < most) {
        la_ssize_t read = pack.libarchive.read_data(pack.reader, bytes + got, most - got);
        if (read == 0) {
            pack.data_left = false;
            return static_cast<int64_t>(got);
        }
        if (read < 0) {
            reason = explain(pack);
            pack_ended = read == ARCHIVE_FATAL;
            pack.data_left = false;
            return -1;
        }
        got += static_cast<size_t>(read);
        reason = count_unpacked(pack, static_cast<size_t>(read));
        if (!reason.empty()) {
            pack_ended = true;
            return -1;
        }
    }
    // Full: one byte more tells whether the member holds more.
    uint8_t more = 0;
    la_ssize_t read = pack.libarchive.read_data(pack.reader, &more, 1);
    if (read < 0) {
        reason = explain(pack);
        pack_ended = read == ARCHIVE_FATAL;
        pack.data_left = false;
        return -1;
    }
    longer = read > 0;
    if (!longer) pack.data_left = false;
    return static_cast<int64_t>(got);
}

std::string name_pack_format(Pack& pack) {
    const char* name = pack.libarchive.format_name(pack.reader);
    return name != nullptr ? name : "";
}

std::string judge_member_name(const std::string& name) {
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return "refused: its name holds a control character, and is never made into a path";
    }
    if (!name.empty() && name[0] == '/')
        return "refused: its name is an absolute path, which is never made into a path";
    for (size_t at = 0; at <= name.size();) {
        size_t end = name.find('/', at);
        if (end == std::string::npos) end = name.size();
        if (name.compare(at, end - at, "..") == 0 && end - at == 2)
            return "refused: its name holds .., which is never made into a path";
        at = end + 1;
    }
    return "";
}
