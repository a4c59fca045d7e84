// The names of a batch: targets named after their sources, and the refusals
// that the names decide before anything is read or written.
#include "driver/batch_names.h"

#include "driver/failure.h"
#include "driver/linux_options.h"
#include "driver/pack_sources.h"
#include "driver/source_formats.h"
#include "platform/platform.h"

#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>

namespace {

// A path cut after its last '/': the folder part (with the '/'; empty for a
// bare name) and the last part.
struct PathParts {
    std::string folder;
    std::string last;
};

PathParts split_path(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return PathParts{"", path};
    return PathParts{path.substr(0, slash + 1), path.substr(slash + 1)};
}

// The folder a folder part names, for the system: "." for none.
std::string folder_named(const std::string& folder_part) {
    return folder_part.empty() ? "." : folder_part;
}

// Tells one file from another by name: the folder's device and inode (once
// for each folder), then the last part, so that two spellings of one folder
// ("./a.png", "a.png") give one file. A folder that cannot be looked at is
// told by its spelling.
class FileKeys {
  public:
    std::string key_of(const std::string& path) {
        PathParts parts = split_path(path);
        auto [known, added] = folders_.try_emplace(parts.folder);
        if (added) {
            struct stat folder {};
            if (::stat(folder_named(parts.folder).c_str(), &folder) == 0)
                known->second = std::to_string(folder.st_dev) + ":" + std::to_string(folder.st_ino);
            else
                known->second = "?" + parts.folder;
        }
        return known->second + "/" + parts.last;
    }

  private:
    std::unordered_map<std::string, std::string> folders_;
};

// Ends a file before anything is done with it: refused or failed, as its
// reason says, with its line.
void refuse_file(BatchFile& file, const std::string& reason) {
    file.outcome = is_refusal(reason) ? BatchOutcome::REFUSED : BatchOutcome::FAILED;
    file.lines = failure_line(file.source.c_str(), reason.c_str());
}

// Why a source cannot be converted in a batch by its name alone; empty when
// it can be: "-" and SCREEN stand for standard input and the screen, which
// have no names for a target, and a name that ends in a folder names no file.
std::string refusal_by_name(const std::string& source) {
    if (names_standard_stream(source.c_str()))
        return "refused: - is standard input, whose target a batch cannot name; ./- is the file";
    if (equal_ignoring_case(source.c_str(), "SCREEN"))
        return fill_in_names(
            "refused: SCREEN is the screen, whose target a batch cannot name; ./%s is the file",
            source.c_str());
    std::string last = split_path(source).last;
    if (last.empty() || last == "." || last == "..") return "is a folder";
    return "";
}

// A file of its own of a batch, by its name.
BatchFile file_of(const std::string& source) {
    BatchFile file;
    file.source = source;
    return file;
}

// What the line of a collision adds where --keep-extension or --tree (or
// both) would name the target of one source apart from another source and
// from that source's target: "; --tree avoids it"; empty where neither would.
std::string tell_parting_option(FileKeys& keys, const BatchNaming& naming, const BatchFile& one,
                                const BatchFile& other) {
    auto apart = [&](bool keep_extension, bool tree) {
        BatchNaming tried = naming;
        tried.keep_extension = naming.keep_extension || keep_extension;
        tried.tree = naming.tree || tree;
        std::string target = keys.key_of(name_file_target(one, tried));
        // A source that another file's target named: it stays where it is.
        return target != keys.key_of(name_file_target(other, tried)) &&
               target != keys.key_of(other.source);
    };
    bool can_tree = naming.out_folder != nullptr && !naming.tree;
    if (!naming.keep_extension && apart(true, false)) return "; --keep-extension avoids it";
    if (can_tree && apart(false, true)) return "; --tree avoids it";
    if (!naming.keep_extension && can_tree && apart(true, true))
        return "; --keep-extension and --tree avoid it";
    return "";
}

} // namespace

std::vector<std::string> split_name_list(const std::string& bytes, char separator) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find(separator, start);
        if (end == std::string::npos) end = bytes.size();
        if (end > start) names.emplace_back(bytes, start, end - start);
        start = end + 1;
    }
    return names;
}

std::string mirror_source_folders(const std::string& source) {
    std::string folders;
    const std::string folder_part = split_path(source).folder;
    for (size_t start = 0; start < folder_part.size();) {
        size_t end = folder_part.find('/', start);
        std::string part = folder_part.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        folders += (part == ".." ? "__" : part) + "/";
    }
    return folders;
}

std::string name_batch_target(const std::string& source, const BatchNaming& naming) {
    PathParts parts = split_path(source);
    size_t dot = parts.last.rfind('.');
    // A name that begins with its only dot (".hidden") has no extension.
    bool no_extension = dot == std::string::npos || dot == 0 || naming.keep_extension;
    std::string name = (no_extension ? parts.last : parts.last.substr(0, dot)) + "." + naming.form;
    if (naming.out_folder == nullptr) return parts.folder + name;
    std::string folder = naming.out_folder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    if (naming.tree) folder += mirror_source_folders(source);
    return folder + name;
}

std::string name_member_target(const std::string& pack, const std::string& member,
                               const BatchNaming& naming) {
    PathParts pack_parts = split_path(pack);
    std::string folder = naming.out_folder != nullptr ? naming.out_folder : pack_parts.folder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    if (naming.out_folder != nullptr && naming.tree) folder += mirror_source_folders(pack);
    folder += strip_pack_extension(pack_parts.last) + "/";
    if (naming.tree) folder += mirror_source_folders(member);
    BatchNaming in_folder = naming;
    in_folder.out_folder = folder.c_str();
    in_folder.tree = false;
    return name_batch_target(split_path(member).last, in_folder);
}

std::string name_file_target(const BatchFile& file, const BatchNaming& naming) {
    if (file.pack.empty()) return name_batch_target(file.source, naming);
    return name_member_target(file.pack, file.member, naming);
}

std::string name_thumbnail_target(const std::string& target) {
    PathParts parts = split_path(target);
    size_t dot = parts.last.rfind('.');
    std::string stem =
        dot == std::string::npos || dot == 0 ? parts.last : parts.last.substr(0, dot);
    return parts.folder + stem + ".thumb.png";
}

void plan_batch_targets(std::vector<BatchFile>& files, const BatchNaming& naming) {
    FileKeys keys;
    std::unordered_set<std::string> sources;
    for (const BatchFile& file : files)
        sources.insert(keys.key_of(file.source));
    std::unordered_map<std::string, size_t> targets; // the first file of each target
    for (size_t i = 0; i < files.size(); ++i) {
        BatchFile& file = files[i];
        if (file.outcome != BatchOutcome::PENDING) continue; // refused as it was listed
        std::string refusal =
            file.pack.empty() ? refusal_by_name(file.source) : judge_member_name(file.member);
        if (!refusal.empty()) {
            refuse_file(file, refusal);
            continue;
        }
        file.target = name_file_target(file, naming);
        std::string target = keys.key_of(file.target);
        if (target == keys.key_of(file.source)) continue; // the conversion refuses it
        if (sources.count(target) != 0) {
            refuse_file(file, fill_in_names("refused: its target %s is a source of this batch",
                                            file.target.c_str()) +
                                  tell_parting_option(keys, naming, file, file_of(file.target)));
            continue;
        }
        auto [first, added] = targets.try_emplace(target, i);
        if (!added) {
            const BatchFile& other = files[first->second];
            refuse_file(file, fill_in_names("refused: %s has the same target, %s",
                                            other.source.c_str(), file.target.c_str()) +
                                  tell_parting_option(keys, naming, other, file));
        }
    }
}

std::vector<std::string> list_target_folders(const std::vector<BatchFile>& files) {
    std::vector<std::string> folders;
    std::unordered_set<std::string> seen;
    for (const BatchFile& file : files) {
        if (file.outcome != BatchOutcome::PENDING) continue;
        std::string folder = folder_named(split_path(file.target).folder);
        if (seen.insert(folder).second) folders.push_back(folder);
    }
    return folders;
}
