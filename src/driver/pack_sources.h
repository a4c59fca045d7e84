// Packs as sources: a pack (ZIP, LHA, 7z, tar and the others that libarchive
// reads) opened as a folder of its members, in the pack's own order; the
// members that the source table's kinds name are read into memory as
// sources named PACK:MEMBER, the others passed over and counted.
#pragma once

#include "driver/failure.h"
#include "driver/source_formats.h"
#include "formats/pack/pack_reader.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Whether a name (in any letter case) is that of a pack, by its extension:
// .ZIP, .LZH, .LHA, .ARJ, .7Z, .RAR, .CAB, .TAR, and a tar compressed
// (.TAR.GZ, .TGZ, .TAR.BZ2, .TBZ2, .TAR.XZ, .TXZ, .TAR.ZST).
bool names_pack(const char* name);
// A pack's name without its pack extension: "art/ACID0596.ZIP" gives
// "art/ACID0596", "x.tar.gz" gives "x".
std::string strip_pack_extension(const std::string& pack);
// The name of a member in messages and in the viewer: PACK:MEMBER.
std::string name_pack_member(const std::string& pack, const std::string& member);
// Whether the program reads a member: a file whose last part is named as the
// source table's kinds name their files (names_usual_source), not hidden.
bool takes_pack_member(const PackEntry& entry);

// What a walk through a pack passed: the members it took, those it passed
// over (folders among them not counted).
struct PackTally {
    size_t taken = 0;
    size_t skipped = 0;
};
// Takes a member that a walk reads (its header, and its source read, or why
// it could not be read); false ends the walk.
using TakePackMember =
    std::function<bool(const PackEntry& entry, SourceRead& read, Failure& failure)>;
// Whether a walk reads a member that the program reads (null: every one).
using WantPackMember = std::function<bool(const PackEntry& entry)>;

// Walks through a pack (named as typed) in its order: every member that the
// program reads and `wanted` asks for is read as a source under the rules,
// named PACK:MEMBER, and handed to `take`; the others are counted. The
// failure of the pack itself (not opened, no pack that can be read, a limit
// passed, broken on the way); the members handed before it stay handed.
Failure walk_pack(const char* pack, const SourceRules& rules, const WantPackMember& wanted,
                  const TakePackMember& take, PackTally& tally);
// Lists the members of a pack (named as typed) that the program reads, by
// their headers alone (nothing of their data is kept), in the pack's order;
// the failure as for walk_pack.
Failure list_pack_members(const char* pack, std::vector<PackEntry>& members, PackTally& tally);
// The line that tells, on standard error, how many members were passed over:
// "3 members skipped: not art that VORTANEX reads"; empty for none.
std::string describe_skipped_members(const PackTally& tally);
