// The names of a batch: targets named after their sources, and the refusals
// that the names decide before anything is read or written.
#include "driver/batch_names.h"

#include "driver/failure.h"
#include "driver/linux_options.h"
#include "driver/pack_sources.h"
#include "driver/source_formats.h"
#include "files/files.h"
#include "platform/platform.h"

#include <algorithm>
#include <functional>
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

// A file of its own of a batch, by its name.
BatchFile file_of(const std::string& source) {
    BatchFile file;
    file.source = source;
    return file;
}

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

// Why a file cannot be converted in a batch by its name alone (a member by
// the name it has in its pack); empty when it can.
std::string refuse_by_file_name(const BatchFile& file) {
    return file.pack.empty() ? refusal_by_name(file.source) : judge_member_name(file.member);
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

// The most names of a folder read for each target in it: beyond, looking
// each target up costs less.
constexpr size_t NAMES_READ_A_TARGET = 8;
// The most marks that room is made for at once.
constexpr size_t MOST_MARKS_RESERVED = size_t{64} << 20;

// The mark of a target's key: a hash of 32 bits.
uint32_t mark_of(const std::string& key) {
    uint64_t hash = std::hash<std::string>{}(key);
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

// Whether a name ends with a text.
bool ends_with(const std::string& name, const std::string& end) {
    return name.size() >= end.size() &&
           name.compare(name.size() - end.size(), end.size(), end) == 0;
}

// Makes the folders that the targets go into below the folder that holds
// them already (--out, made before, or a pack's own folder), each once,
// before any worker writes there: those that --tree mirrors under --out, and
// a pack's member's (the pack's, and with --tree the member's own). The
// folder of targets whose folder (or a folder on its way) cannot be made
// notes the line of their failure.
void make_target_folders(BatchPlan& plan) {
    std::unordered_map<std::string, std::string> made; // a folder, and why it could not be made
    for (const BatchPlan::Folder& target_folder : plan.folders) {
        if (!target_folder.made_below) continue;
        const std::string& base = target_folder.base;
        std::string below =
            target_folder.name.substr(std::min(base.size(), target_folder.name.size()));
        std::string folder = base;
        for (size_t start = 0; start < below.size();) {
            size_t end = below.find('/', start) + 1;
            folder += below.substr(start, end - start);
            start = end;
            auto [at, added] = made.try_emplace(folder);
            if (added && make_target_folder(folder.c_str(), at->second)) at->second.clear();
            if (at->second.empty()) continue;
            plan.folders_failed[target_folder.name] =
                fill_in_names("not converted: its folder %s could not be made: %s", folder.c_str(),
                              at->second.c_str());
            break;
        }
    }
}

} // namespace

std::string FileKeys::key_of(const std::string& path) {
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

void expect_batch_names(BatchPlan& plan, size_t most) {
    // Room that no mark reaches costs no memory; growing would copy the marks.
    plan.marks.reserve(std::min(most, MOST_MARKS_RESERVED));
}

void note_batch_file(BatchPlan& plan, const BatchFile& file) {
    ++plan.files;
    std::string extension = std::string(".") + plan.naming.form;
    // A name with a zero byte is refused, and shown, with '?' for it.
    std::string shown = file.source;
    std::replace(shown.begin(), shown.end(), '\0', '?');
    if (ends_with(shown, extension)) plan.sources_like_targets.insert(plan.keys.key_of(shown));
    if (file.outcome != BatchOutcome::PENDING || file.source.find('\0') != std::string::npos ||
        !refuse_by_file_name(file).empty())
        return;
    std::string target = name_file_target(file, plan.naming);
    plan.marks.push_back(mark_of(plan.keys.key_of(target)));
    std::string folder = split_path(target).folder;
    auto [known, added] = plan.folders_known.try_emplace(folder, plan.folders.size());
    if (added) {
        plan.folders.emplace_back();
        plan.folders.back().name = folder;
    }
    BatchPlan::Folder& noted = plan.folders[known->second];
    ++noted.targets;
    // Below --out, or below the folder of a pack, the batch makes the folders.
    const char* out = plan.naming.out_folder;
    if (!noted.made_below && (!file.pack.empty() || plan.naming.tree)) {
        noted.made_below = true;
        noted.base = out != nullptr ? std::string(out) + (std::string(out).back() == '/' ? "" : "/")
                                    : split_path(file.pack).folder;
    }
}

void prepare_batch_targets(BatchPlan& plan) {
    std::sort(plan.marks.begin(), plan.marks.end());
    for (size_t i = 1; i < plan.marks.size(); ++i)
        if (plan.marks[i] == plan.marks[i - 1] &&
            (plan.repeated_marks.empty() || plan.repeated_marks.back() != plan.marks[i]))
            plan.repeated_marks.push_back(plan.marks[i]);
    make_target_folders(plan);
    plan.marks_there.assign(plan.marks.size(), false);
    for (BatchPlan::Folder& target_folder : plan.folders) {
        const std::string& folder = target_folder.name;
        // What killed runs left there goes once, before the workers write there.
        remove_part_folders_left_in(folder_named(folder).c_str());
        // Read where it costs less than the looks it saves: a few names a target.
        size_t most_names = target_folder.targets * NAMES_READ_A_TARGET;
        target_folder.read =
            read_folder_names(folder_named(folder).c_str(), most_names, [&](const char* name) {
                uint32_t mark = mark_of(plan.keys.key_of(folder + name));
                auto [first, end] = std::equal_range(plan.marks.begin(), plan.marks.end(), mark);
                for (auto at = first; at != end; ++at)
                    plan.marks_there[static_cast<size_t>(at - plan.marks.begin())] = true;
            });
    }
}

void plan_batch_file(BatchPlan& plan, BatchFile& file) {
    if (file.outcome != BatchOutcome::PENDING) return; // refused as it was listed
    std::string refusal = refuse_by_file_name(file);
    if (!refusal.empty()) {
        refuse_file(file, refusal);
        return;
    }
    const BatchNaming& naming = plan.naming;
    FileKeys& keys = plan.keys;
    file.target = name_file_target(file, naming);
    std::string target = keys.key_of(file.target);
    uint32_t mark = mark_of(target);
    auto at = std::lower_bound(plan.marks.begin(), plan.marks.end(), mark);
    size_t place = static_cast<size_t>(at - plan.marks.begin());
    // A target that was not there is made without its name looked up; where
    // its folder was not read, or the mark is not found (a list that changed
    // meanwhile), it is looked up.
    auto folder = plan.folders_known.find(split_path(file.target).folder);
    file.target_missing = folder != plan.folders_known.end() && plan.folders[folder->second].read &&
                          at != plan.marks.end() && *at == mark && !plan.marks_there[place];
    if (split_path(file.target).last == split_path(file.source).last &&
        target == keys.key_of(file.source))
        return; // the conversion refuses it
    if (plan.sources_like_targets.count(target) != 0) {
        refuse_file(file, fill_in_names("refused: its target %s is a source of this batch",
                                        file.target.c_str()) +
                              tell_parting_option(keys, naming, file, file_of(file.target)));
        return;
    }
    if (std::binary_search(plan.repeated_marks.begin(), plan.repeated_marks.end(), mark)) {
        BatchFile first_file;
        first_file.source = file.source;
        first_file.pack = file.pack;
        first_file.member = file.member;
        auto [first, added] = plan.firsts.try_emplace(target, std::move(first_file));
        if (!added) {
            const BatchFile& other = first->second;
            refuse_file(file, fill_in_names("refused: %s has the same target, %s",
                                            other.source.c_str(), file.target.c_str()) +
                                  tell_parting_option(keys, naming, other, file));
            return;
        }
    }
    auto failed = plan.folders_failed.find(split_path(file.target).folder);
    if (failed != plan.folders_failed.end()) {
        file.outcome = BatchOutcome::FAILED;
        file.lines = failure_line(file.source.c_str(), failed->second.c_str());
    }
}
