// Packs as sources: a pack opened through the file layer and read by the
// pack reader, its members told by the source table's names, each one the
// program reads read into memory as a source of its own.
#include "driver/pack_sources.h"

#include "driver/sources.h"
#include "files/files.h"
#include "pc/pc.h"

#include <cstring>
#include <string>

namespace {

// The extensions of packs, upper case, the longer ones first.
constexpr const char* PACK_EXTENSIONS[] = {".TAR.GZ", ".TAR.BZ2", ".TAR.XZ", ".TAR.ZST", ".TGZ",
                                           ".TBZ2",   ".TXZ",     ".ZIP",    ".LZH",     ".LHA",
                                           ".ARJ",    ".7Z",      ".RAR",    ".CAB",     ".TAR"};

constexpr char ARJ_REASON[] =
    "refused: an ARJ pack cannot be read here (libarchive, which reads the others, reads no "
    "ARJ); unpack it with arj first";

// The pack extension a name ends with (upper case), or null.
const char* find_pack_extension(const char* name) {
    std::string upper = name;
    upper_case_in_place(upper.data());
    for (const char* extension : PACK_EXTENSIONS)
        if (upper.size() > std::strlen(extension) && name_ends_with(upper.c_str(), extension))
            return extension;
    return nullptr;
}

// A pack opened for a walk; the failure when it cannot be.
Failure open_pack_source(const char* pack, OpenPack& opened) {
    int fd = open_read_binary(pack);
    if (fd < 0) {
        Failure failure = make_failure(FailureKind::NOT_OPENED, pack, last_failure_reason());
        failure.error_number = last_error_number();
        return failure;
    }
    std::string reason;
    opened = open_pack(fd, PackLimits{}, reason);
    if (opened) return Failure{};
    const char* extension = find_pack_extension(pack);
    if (extension != nullptr && std::strcmp(extension, ".ARJ") == 0) reason = ARJ_REASON;
    return make_failure(FailureKind::PACK_UNREAD, pack, reason);
}

// Reads the members of a pack's headers in turn, handing each that the
// program reads to `visit` (false ends the walk); the failure of the pack.
Failure visit_pack(const char* pack, OpenPack& opened,
                   const std::function<bool(const PackEntry&)>& visit, PackTally& tally) {
    tally = PackTally{};
    Failure failure = open_pack_source(pack, opened);
    if (failure) return failure;
    PackEntry entry;
    std::string reason;
    for (;;) {
        PackStep step = read_pack_member(*opened, entry, reason);
        if (step == PackStep::END) return Failure{};
        if (step == PackStep::FAILED) return make_failure(FailureKind::PACK_UNREAD, pack, reason);
        if (entry.type == PackEntryType::FOLDER) continue;
        if (!takes_pack_member(entry)) {
            ++tally.skipped;
            continue;
        }
        ++tally.taken;
        if (!visit(entry)) return Failure{};
    }
}

} // namespace

bool names_pack(const char* name) {
    return find_pack_extension(name) != nullptr;
}

std::string strip_pack_extension(const std::string& pack) {
    const char* extension = find_pack_extension(pack.c_str());
    return extension == nullptr ? pack : pack.substr(0, pack.size() - std::strlen(extension));
}

std::string name_pack_member(const std::string& pack, const std::string& member) {
    return pack + ":" + member;
}

bool takes_pack_member(const PackEntry& entry) {
    if (entry.type != PackEntryType::REGULAR_FILE) return false;
    size_t slash = entry.name.rfind('/');
    std::string last = slash == std::string::npos ? entry.name : entry.name.substr(slash + 1);
    if (last.empty() || last[0] == '.') return false;
    upper_case_in_place(last.data());
    return names_usual_source(last.c_str());
}

Failure walk_pack(const char* pack, const SourceRules& rules, const WantPackMember& wanted,
                  const TakePackMember& take, PackTally& tally) {
    OpenPack opened;
    Failure pack_failure;
    Failure failure = visit_pack(
        pack, opened,
        [&](const PackEntry& entry) {
            if (wanted && !wanted(entry)) return true;
            std::string name = name_pack_member(pack, entry.name);
            SourceRead read;
            bool pack_ended = false;
            Failure read_failure = read_source_from(
                name.c_str(), entry.size,
                [&](uint8_t* bytes, size_t most, bool& longer, std::string& reason) {
                    return read_pack_data(*opened, bytes, most, longer, pack_ended, reason);
                },
                rules, read);
            if (pack_ended) {
                // A limit passed or a broken pack ends the walk, told as the pack's.
                pack_failure = make_failure(FailureKind::PACK_UNREAD, pack, read_failure.reason);
                return false;
            }
            return take(entry, read, read_failure);
        },
        tally);
    return failure ? failure : pack_failure;
}

Failure list_pack_members(const char* pack, std::vector<PackEntry>& members, PackTally& tally) {
    members.clear();
    OpenPack opened;
    return visit_pack(
        pack, opened,
        [&](const PackEntry& entry) {
            members.push_back(entry);
            return true;
        },
        tally);
}

std::string describe_skipped_members(const PackTally& tally) {
    if (tally.skipped == 0) return "";
    return std::to_string(tally.skipped) + (tally.skipped == 1 ? " member" : " members") +
           " skipped: not art that VORTANEX reads";
}
