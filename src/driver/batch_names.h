// The names of a batch: its sources as the command line and a list give them,
// the target that each is converted into, and the refusals that the names
// alone decide (two sources that would write one target, a target that is
// another source).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// What became of one source of a batch.
enum class BatchOutcome : uint8_t { PENDING, CONVERTED, KEPT, REFUSED, FAILED };

// One source of a batch.
struct BatchFile {
    std::string source; // as typed; a pack's member as PACK:MEMBER
    std::string target; // as the batch names it
    BatchOutcome outcome = BatchOutcome::PENDING;
    std::string lines; // its lines for standard error, each "vortanex: NAME: REASON"
    // A member of a pack: the pack as typed, the member's name in it and its
    // place in it; `pack` empty for a file of its own.
    std::string pack;
    std::string member;
    uint32_t member_number = 0;
    // The member's time of last change in the pack, when it gives one.
    bool has_time = false;
    int64_t time_s = 0;
    long time_ns = 0;
    // The target's name was not in its folder when the batch read it.
    bool target_missing = false;
};

// How a batch names its targets.
struct BatchNaming {
    const char* form = "";            // the form's name, the targets' extension
    const char* out_folder = nullptr; // --out: the folder of the targets; null: the sources'
    bool keep_extension = false;      // --keep-extension: "art.ans" -> "art.ans.png"
    bool tree = false;                // --tree: the sources' folders mirrored under out_folder
};

// The folders of a source's name as --tree mirrors them under --out, each
// followed by '/' ("art/2024/" of "art/2024/x.ans"; empty for a bare name):
// a leading '/' and every empty or "." part are left out, and each ".." is
// the folder "__", so that every target stays inside --out.
std::string mirror_source_folders(const std::string& source);
// The target of a source: its name with its last extension replaced by the
// form's name ("art.ans" -> "art.png"; a name without one gets it added), or
// with the form's name added (keep_extension: "art.ans.png"); in out_folder
// when it is given (with tree, in the source's folders mirrored there), else
// in the source's own folder.
std::string name_batch_target(const std::string& source, const BatchNaming& naming);
// The target of a member of a pack: named after the member (as
// name_batch_target names a source's) in a folder named after the pack (its
// name without its pack extension), in out_folder when it is given (with
// tree, under the pack's folders mirrored there), else beside the pack; with
// tree in the member's own folders under it ("art/pack.zip" and
// "GROUP/X.ANS" give "out/pack/X.png", with the tree "out/art/pack/GROUP/X.png").
// The member's name must be one that judge_member_name lets be a path.
std::string name_member_target(const std::string& pack, const std::string& member,
                               const BatchNaming& naming);
// The target of a file of a batch: of its source, or of a pack's member.
std::string name_file_target(const BatchFile& file, const BatchNaming& naming);
// The thumbnail beside a target: "out/X.png" gives "out/X.thumb.png".
std::string name_thumbnail_target(const std::string& target);
// Tells one file from another by name: the folder's device and inode (once
// for each folder), then the last part, so that two spellings of one folder
// ("./a.png", "a.png") give one file. A folder that cannot be looked at is
// told by its spelling.
class FileKeys {
  public:
    std::string key_of(const std::string& path);

  private:
    std::unordered_map<std::string, std::string> folders_;
};

// What a batch knows of its targets before it hands its first file out, from
// a first reading of its names, in a few bytes a file whatever their length:
// a mark (a hash of 32 bits) of each target, by which the few targets that
// more than one file may have are told; the sources whose names a target
// can have (those that end in the form's extension); the targets' folders,
// and by each mark whether its folder held that name when the batch read it
// (a target of a folder not read is looked up, once).
struct BatchPlan {
    BatchNaming naming;
    FileKeys keys;
    size_t files = 0;                                     // names noted
    std::unordered_set<std::string> sources_like_targets; // their keys
    std::vector<uint32_t> marks;                          // of the targets, sorted once prepared
    std::vector<bool> marks_there;                        // by place in `marks`
    std::vector<uint32_t> repeated_marks;                 // those of more than one target, sorted
    // A repeated mark's target: its first file.
    std::unordered_map<std::string, BatchFile> firsts;
    struct Folder {
        std::string name; // as the targets' names have it
        size_t targets = 0;
        bool read = false;       // its names were read
        bool made_below = false; // the batch makes it, and those on its way below `base`
        std::string base;        // --out, or the folder of a pack
    };
    std::vector<Folder> folders;                                 // of the targets, each once
    std::unordered_map<std::string, size_t> folders_known;       // by name: the place in `folders`
    std::unordered_map<std::string, std::string> folders_failed; // --tree: those not made, and why
};

// Makes room for the marks of at most `most` names, before they are noted.
void expect_batch_names(BatchPlan& plan, size_t most);
// Notes one file of a batch (a name, or a pack's member), in the first
// reading of its names.
void note_batch_file(BatchPlan& plan, const BatchFile& file);
// Once every name is noted: tells the marks of more than one target; makes
// the folders of the targets where they are missing (those that --tree
// mirrors under --out, and a pack's member's); removes
// what killed runs left in the targets' folders; and reads each folder's
// names once (where it holds no more than a few names a target in it), for
// the targets that were there.
void prepare_batch_targets(BatchPlan& plan);
// In the second reading: names the target of a file and refuses it (outcome
// REFUSED or FAILED, with its line) where it cannot be converted as its name
// stands: standard input or the screen by their names, a name that ends in a
// folder, a target that is another file's source, or the target of a file
// before it (the line says which of --keep-extension and --tree would part
// them), a folder of --tree that could not be made. A target that is its own
// source is left to the conversion, which refuses it; a file refused already
// is passed over. Notes whether the target's name was missing from its folder
// (`target_missing`).
void plan_batch_file(BatchPlan& plan, BatchFile& file);
