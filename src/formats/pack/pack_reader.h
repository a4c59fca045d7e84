// Packs: the archives that art is published in (ZIP, LHA, 7z, tar, plain or
// compressed, and the others that libarchive reads), read one member after
// another from an open file into memory, in the pack's own order, never onto
// disk. Limits keep a hostile pack from costing more than its members are
// worth: the number of members, and the bytes unpacked for each byte read
// (a "zip bomb" unpacks to thousands of times its size). Nothing here opens
// a file, prints or ends the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// How much a pack may cost.
struct PackLimits {
    size_t most_members = 65536;
    // Unpacked bytes for each packed byte read, held once the unpacked bytes
    // pass ratio_from_bytes (small members of blank cells pack far tighter,
    // and cost nothing).
    uint64_t most_ratio = 100;
    uint64_t ratio_from_bytes = 64ULL * 1024 * 1024;
};

// What a member is: a file, a folder, or anything else (a link, a device).
enum class PackEntryType : uint8_t { REGULAR_FILE, FOLDER, OTHER };

// One member of a pack, as its header gives it.
struct PackEntry {
    std::string name; // as the pack stores it (bytes, unchecked)
    PackEntryType type = PackEntryType::OTHER;
    int64_t size = -1;     // as the header gives it; -1 when it gives none
    bool has_time = false; // its time of last change, when the header gives it
    int64_t time_s = 0;
    long time_ns = 0;
    size_t number = 0; // its place in the pack, from 0
};

// A pack open for reading (libarchive's reader and what it has cost so far).
struct Pack;
struct PackCloser {
    void operator()(Pack* pack) const;
};
using OpenPack = std::unique_ptr<Pack, PackCloser>;

// Opens a pack on a file open for reading (the pack takes the descriptor and
// closes it); null, with the reason, when it is no pack that can be read.
OpenPack open_pack(int fd, const PackLimits& limits, std::string& reason);
// What reading a pack came to: a member's header, the pack's end, or a
// failure that ends the pack (a broken pack, a limit passed).
enum class PackStep : uint8_t { MEMBER, END, FAILED };
// Reads the next member's header (what is left of the member before it is
// passed over first, within the limits).
PackStep read_pack_member(Pack& pack, PackEntry& entry, std::string& reason);
// Reads up to `most` bytes of the member's data into `bytes`; gives the count
// and whether the member holds more. -1 with the reason when its data cannot
// be read; `pack_ended` then tells whether the pack cannot go on either.
int64_t read_pack_data(Pack& pack, uint8_t* bytes, size_t most, bool& longer, bool& pack_ended,
                       std::string& reason);
// The pack's format as libarchive names it ("ZIP 2.0 (deflation)", "POSIX
// ustar format"), once a member has been read.
std::string name_pack_format(Pack& pack);
// Why a member's name may never be made into a path: a part "..", an
// absolute path, a control character; empty when it may.
std::string judge_member_name(const std::string& name);
