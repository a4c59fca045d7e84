// The names of a batch: its sources as the command line and a list give them,
// the target that each is converted into, and the refusals that the names
// alone decide (two sources that would write one target, a target that is
// another source).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What became of one source of a batch.
enum class BatchOutcome : uint8_t { PENDING, CONVERTED, KEPT, REFUSED, FAILED };

// One source of a batch.
struct BatchFile {
    std::string source; // as typed
    std::string target; // as the batch names it
    BatchOutcome outcome = BatchOutcome::PENDING;
    std::string lines; // its lines for standard error, each "vortanex: NAME: REASON"
    // The target's name was not in its folder when the batch read it.
    bool target_missing = false;
};

// The names of a list: separated by `separator` (a line feed, or a zero
// byte), the last one with or without it after it; empty names are skipped.
std::vector<std::string> split_name_list(const std::string& bytes, char separator);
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
// Names the target of each file, and refuses (outcome REFUSED, with its line)
// each file that cannot be converted as its name stands: standard input or the
// screen by their names, a name that ends in a folder, and a target that is
// another file's source, or the target of a file before it (the line says
// which of --keep-extension and --tree would part them). A target that is its
// own source is left to the conversion, which refuses it; a file refused
// already is passed over.
void plan_batch_targets(std::vector<BatchFile>& files, const BatchNaming& naming);
// The folders that the files' targets go into, each once.
std::vector<std::string> list_target_folders(const std::vector<BatchFile>& files);
