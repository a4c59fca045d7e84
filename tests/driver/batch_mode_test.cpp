// The batch form on the built program: each source into a target named after
// it, byte for byte what the single-file form writes; the refusals of names
// and of command lines; lists of names; the resume with --skip-done; a kill
// or a worker's end mid-batch; the status line on a terminal alone. Each
// naming case is a command line, the single-file conversions whose targets it
// must leave, its exit code, its summary and its lines on standard error.
#include "faults/fault_helpers.h"
#include "faults/terminal_run.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef VORTANEX_BINARY
// The helpers below change folder before they call execv or execl, which search no PATH, so a
// relative path defined here is looked up from the batch's own folder.
#define VORTANEX_BINARY "vortanex"
#endif

namespace {

// The files under a folder, by their paths below it, and their bytes; a
// folder that holds nothing is "name/" with no bytes.
using Tree = std::map<std::string, std::string>;

// The files under a folder, as a Tree.
Tree tree_of(const std::string& folder, const std::string& below = "") {
    // Recurses folder by folder, with "below" growing by "name/" at each level, so that two trees
    // in different places get equal keys and compare with ==.
    Tree tree;
    std::vector<std::string> names = folder_entries(folder);
    // A folder shows up in the map only when it is empty, as "out/" with no bytes; otherwise the
    // paths of its files imply it. An empty top folder gives an empty Tree, since "below" is ""
    // there.
    if (names.empty() && !below.empty()) tree[below] = "";
    for (const std::string& name : names) {
        std::string path = folder + "/" + name;
        struct stat info {};
        // lstat does not follow symbolic links, so a link to a folder is not descended into and
        // cannot lead the recursion in a circle. An entry that has gone since the listing is
        // skipped.
        if (::lstat(path.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            Tree inside = tree_of(path, below + name + "/");
            tree.insert(inside.begin(), inside.end());
        } else {
            tree[below + name] = read_bytes(path);
        }
    }
    return tree;
}

// Makes the files of a Tree under a folder, with the folders they need.
void make_tree(const std::string& folder, const Tree& tree) {
    for (const auto& [path, bytes] : tree) {
        // Makes each parent in turn: "x/y/a.ans" gives mkdir of "x" and then of "x/y". The result
        // is ignored because an earlier path of the Tree may have made the same folder.
        for (size_t slash = path.find('/'); slash != std::string::npos;
             slash = path.find('/', slash + 1))
            ::mkdir((folder + "/" + path.substr(0, slash)).c_str(), 0755);
        // A path that ends in a slash, such as "out/", stands for an empty folder, already made by
        // the loop above. The call to back() needs a path that is not empty.
        if (path.back() != '/') write_bytes(folder + "/" + path, bytes);
    }
}

// A summary with its seconds as "N": "3 files: ..., 0.02 s" -> "..., N s".
std::string without_seconds(const std::string& output) {
    std::string text = output;
    // Scans backwards from each " s\n" over digits, a point and digits, and replaces just that
    // number. A text without such a number, such as an error line, comes back unchanged.
    for (size_t end = text.find(" s\n"); end != std::string::npos;
         end = text.find(" s\n", end + 1)) {
        size_t start = end;
        while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1])))
            --start;
        // Without a digit after the point, or without the point itself, this is no time. The test
        // for start == 0 has to come before text[start - 1] is read.
        if (start == end || start == 0 || text[start - 1] != '.') continue;
        // Steps onto the point and remembers it. For "0.02 s" the first loop stopped at "02", and
        // the next one takes in the "0" before the point.
        size_t point = --start;
        while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1])))
            --start;
        // No digit stands before the point, so the text is left as it is.
        if (start == point) continue;
        text.replace(start, end - start, "N");
        // The text has become shorter, so the search goes on from the "N". It finds the same "
        // s\n" once more, sees no digit before it, and moves past it.
        end = start;
    }
    return text;
}

// Whether a text is PREFIX, then one or more digits, then SUFFIX.
bool is_numbered(const std::string& text, const std::string& prefix, const std::string& suffix) {
    // The length test demands at least one byte between the two parts, and keeps the prefix and
    // the suffix from overlapping in a short text.
    if (text.size() <= prefix.size() + suffix.size() || text.rfind(prefix, 0) != 0 ||
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    for (size_t i = prefix.size(); i < text.size() - suffix.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// The summary line of a batch, as without_seconds leaves it.
std::string summary(int files, int converted, int kept, int refused, int failed) {
    // Only a count of exactly 1 takes the singular: an empty list reads "0 files: ". The text must
    // match the program's summary byte for byte, up to the line end.
    return std::to_string(files) + (files == 1 ? " file: " : " files: ") +
           std::to_string(converted) + " converted, " + std::to_string(kept) + " kept, " +
           std::to_string(refused) + " refused, " + std::to_string(failed) + " failed, N s\n";
}

// ART and ART_B differ in both colour and letter, so a target made from the wrong one of two
// sources shows up when the trees are compared.
const std::string ART = "\x1b[1;31mA\x1b[0m\r\n";
const std::string ART_B = "\x1b[1;32mB\x1b[0m\r\n";
const std::string PICTURE = "@1F@AB\r\n";
// Art a hundred rows tall, so that an image of it takes a while to make.
const std::string TALL_ART = [] {
    // Builds 600 rows of 79 bytes 0xDB each, with the foreground colour going through 30 to 37 by
    // row % 8. The size gives the tests that kill a batch time to act while work is still left.
    std::string art;
    for (int row = 0; row < 600; ++row)
        art += "\x1b[1;3" + std::to_string(row % 8) + "m" + std::string(79, '\xdb') + "\r\n";
    return art;
}();

// One batch: its command line after "--batch --to FORM", and what it leaves.
struct BatchCase {
    // Printed with every failed expectation, as it is the one thing that tells which row of a
    // table went wrong.
    const char* what;
    // Written into both the batch's folder and the single-file folder, so files that no run
    // touches compare equal.
    Tree fixture;
    const char* form;
    std::vector<std::string> arguments;
    // The single-file conversions (source, target) whose targets the batch
    // leaves, and nothing else.
    std::vector<std::pair<std::string, std::string>> converted;
    // In the tables below this is 1 as soon as one source is refused or fails, even when the
    // others are converted.
    int exit_code;
    std::string output;                    // standard output, its seconds as "N"
    std::string errors;                    // standard error, whole
    // Single-file runs need these as well: with --force, for example, the target already in the
    // fixture has to be replaced in both folders. The default lets a row end after its errors.
    std::vector<std::string> options = {}; // given to the batch and to each single-file run
    // Standard input of the batch alone; the single-file runs get none.
    std::string input = {};
};

// Runs each case in a fresh folder holding its fixture, and the single-file
// form in another, and checks that both leave the same files.
void run_batch_cases(const std::vector<BatchCase>& cases) {
    for (const BatchCase& c : cases) {
        TempFolder batch_folder;
        make_tree(batch_folder.path, c.fixture);
        // The order is the form, then the options, then the case's own arguments, so a row can put
        // names and further switches in whatever order it wants to test.
        std::vector<std::string> arguments = {"--batch", "--to", c.form};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        BinaryRun run = run_binary(arguments, c.input, batch_folder.path);
        EXPECT_EQ(run.exit_code, c.exit_code) << c.what;
        // Only the summary's time varies from run to run, so the rest of standard output is
        // compared exactly, as is the whole of standard error.
        EXPECT_EQ(without_seconds(run.output), c.output) << c.what;
        EXPECT_EQ(run.errors, c.errors) << c.what;

        TempFolder single_folder;
        make_tree(single_folder.path, c.fixture);
        // These runs are the reference for the batch's bytes, so each must succeed. Their names
        // are relative to the single folder and mirror those that the batch sees.
        for (const auto& [source, target] : c.converted) {
            std::vector<std::string> single = {"--to", c.form};
            single.insert(single.end(), c.options.begin(), c.options.end());
            single.insert(single.end(), {source, target});
            EXPECT_EQ(run_binary(single, "", single_folder.path).exit_code, 0) << c.what;
        }
        // Comparing whole trees catches a missing target, an extra file left behind and a changed
        // source alike. With an empty "converted" list it demands that the batch left its fixture
        // exactly as it was.
        EXPECT_EQ(tree_of(batch_folder.path), tree_of(single_folder.path)) << c.what;
    }
}

TEST(BatchMode, TargetsAreNamedAfterTheirSources) {
    const Tree sources = {{"a.ans", ART}, {"b.txt", PICTURE}, {"sub/c.ans", ART_B}};
    run_batch_cases({
        {"beside each source",
         sources,
         "pvx",
         {"a.ans", "b.txt", "sub/c.ans"},
         {{"a.ans", "a.pvx"}, {"b.txt", "b.pvx"}, {"sub/c.ans", "sub/c.pvx"}},
         0,
         summary(3, 3, 0, 0, 0),
         ""},
        {"into the folder of --out",
         {{"a.ans", ART}, {"sub/c.ans", ART_B}, {"out/", ""}},
         "png",
         {"--out", "out", "a.ans", "sub/c.ans"},
         {{"a.ans", "out/a.png"}, {"sub/c.ans", "out/c.png"}},
         0,
         summary(2, 2, 0, 0, 0),
         ""},
        {"--to in capitals names the targets by the form's own name",
         {{"a.ans", ART}},
         "PNG",
         {"a.ans"},
         {{"a.ans", "a.png"}},
         0,
         summary(1, 1, 0, 0, 0),
         ""},
        {"--fast: each image as the single-file form makes it with --fast",
         {{"a.ans", ART}, {"b.txt", PICTURE}},
         "png",
         {"a.ans", "b.txt"},
         {{"a.ans", "a.png"}, {"b.txt", "b.png"}},
         0,
         summary(2, 2, 0, 0, 0),
         "",
         {"--fast"}},
        {"--out given with its slash, --jobs 1",
         {{"a.ans", ART}, {"out/", ""}},
         "html",
         {"--out=out/", "--jobs", "1", "a.ans"},
         {{"a.ans", "out/a.html"}},
         0,
         summary(1, 1, 0, 0, 0),
         ""},
        {"names with no extension, two of them, or only a leading dot",
         {{"README", ART}, {"a.tar.ans", ART}, {".hidden", ART}},
         "txt",
         {"README", "a.tar.ans", ".hidden"},
         {{"README", "README.txt"}, {"a.tar.ans", "a.tar.txt"}, {".hidden", ".hidden.txt"}},
         0,
         summary(3, 3, 0, 0, 0),
         ""},
        {"two sources of one target: the second is refused",
         {{"a.ans", ART}, {"a.asc", ART_B}},
         "png",
         {"a.ans", "a.asc"},
         {{"a.ans", "a.png"}},
         1,
         summary(2, 1, 0, 1, 0),
         "vortanex: a.asc: refused: a.ans has the same target, a.png; --keep-extension avoids "
         "it\n"},
        {"--keep-extension keeps them apart",
         {{"a.ans", ART}, {"a.asc", ART_B}, {"README", ART}},
         "png",
         {"--keep-extension", "a.ans", "a.asc", "README"},
         {{"a.ans", "a.ans.png"}, {"a.asc", "a.asc.png"}, {"README", "README.png"}},
         0,
         summary(3, 3, 0, 0, 0),
         ""},
        {"one folder spelled two ways",
         {{"a.ans", ART}},
         "png",
         {"a.ans", "./a.ans"},
         {{"a.ans", "a.png"}},
         1,
         summary(2, 1, 0, 1, 0),
         "vortanex: ./a.ans: refused: a.ans has the same target, ./a.png\n"},
        {"two folders into one --out",
         {{"x/a.ans", ART}, {"y/a.ans", ART_B}, {"out/", ""}},
         "pvx",
         {"--out", "out", "x/a.ans", "y/a.ans"},
         {{"x/a.ans", "out/a.pvx"}},
         1,
         summary(2, 1, 0, 1, 0),
         "vortanex: y/a.ans: refused: x/a.ans has the same target, out/a.pvx; --tree avoids "
         "it\n"},
        {"two folders and two extensions into one --out",
         {{"x/a.ans", ART}, {"y/a.asc", ART_B}, {"out/", ""}},
         "pvx",
         {"--out", "out", "x/a.ans", "y/a.asc", "--keep-extension"},
         {{"x/a.ans", "out/a.ans.pvx"}, {"y/a.asc", "out/a.asc.pvx"}},
         0,
         summary(2, 2, 0, 0, 0),
         ""},
        {"the same name twice, in two folders and with two extensions",
         {{"x/a.ans", ART}, {"y/a.asc", ART_B}, {"out/", ""}},
         "pvx",
         {"--out", "out", "x/a.ans", "y/a.asc", "x/a.ans"},
         {{"x/a.ans", "out/a.pvx"}},
         1,
         summary(3, 1, 0, 2, 0),
         "vortanex: y/a.asc: refused: x/a.ans has the same target, out/a.pvx; --keep-extension "
         "avoids it\n"
         "vortanex: x/a.ans: refused: x/a.ans has the same target, out/a.pvx\n"},
        {"two folders into one --out, mirrored by --tree",
         {{"x/a.ans", ART}, {"y/a.ans", ART_B}, {"out/x/", ""}, {"out/y/", ""}},
         "pvx",
         {"--out", "out", "--tree", "x/a.ans", "./y/a.ans"},
         {{"x/a.ans", "out/x/a.pvx"}, {"y/a.ans", "out/y/a.pvx"}},
         0,
         summary(2, 2, 0, 0, 0),
         ""},
        {"a source named as another's target, and a target that is its own source",
         {{"a.ans", ART}, {"a.txt", PICTURE}},
         "txt",
         {"a.ans", "a.txt"},
         {},
         1,
         summary(2, 0, 0, 2, 0),
         "vortanex: a.ans: refused: its target a.txt is a source of this batch; "
         "--keep-extension avoids it\n"
         "vortanex: a.txt: refused: the target is the source itself\n"},
        {"a target that holds ANSI art is kept",
         {{"a.ans", ART}, {"a.txt", ART_B}},
         "txt",
         {"a.ans"},
         {},
         1,
         summary(1, 0, 0, 1, 0),
         "vortanex: a.txt: refused: the target holds ANSI art; --force replaces it\n"},
        {"a target that holds notes is kept",
         {{"a.ans", ART}, {"a.txt", "notes\n"}},
         "txt",
         {"a.ans"},
         {},
         1,
         summary(1, 0, 0, 1, 0),
         "vortanex: a.txt: refused: the target seems to be plain text or ASCII art, not "
         "colour-code text; --force replaces it\n"},
        {"--force replaces it",
         {{"a.ans", ART}, {"a.txt", ART_B}},
         "txt",
         {"a.ans"},
         {{"a.ans", "a.txt"}},
         0,
         summary(1, 1, 0, 0, 0),
         "",
         {"--force"}},
        {"a missing source fails, and the others are converted",
         {{"a.ans", ART}},
         "pvx",
         {"missing.ans", "a.ans"},
         {{"a.ans", "a.pvx"}},
         1,
         summary(2, 1, 0, 0, 1),
         "vortanex: missing.ans: No such file or directory\n"},
        {"the name of a program is refused as the single-file form refuses it",
         {{"game.exe.ans", ART}, {"a.ans", ART}},
         "pvx",
         {"game.exe.ans", "a.ans"},
         {{"a.ans", "a.pvx"}},
         1,
         summary(2, 1, 0, 1, 0),
         "vortanex: game.exe.ans: refused: the name of a program, library, overlay or archive\n"},
        {"a folder fails",
         {{"sub/c.ans", ART}},
         "pvx",
         {"sub", "sub/"},
         {},
         1,
         summary(2, 0, 0, 0, 2),
         "vortanex: sub: is a folder\nvortanex: sub/: is a folder\n"},
        {"SCREEN and standard input are no files in a list",
         {{"a.ans", ART}, {"list", "SCREEN\n-\na.ans\n"}},
         "pvx",
         {"--from-list", "list"},
         {{"a.ans", "a.pvx"}},
         1,
         summary(3, 1, 0, 2, 0),
         "vortanex: SCREEN: refused: SCREEN is the screen, whose target a batch cannot name; "
         "./SCREEN is the file\n"
         "vortanex: -: refused: - is standard input, whose target a batch cannot name; ./- is "
         "the file\n"},
    });
}

// The conversion of ANSI art into a display file, by the single-file form.
std::string display_file_of_art(const std::string& art) {
    TempFolder single;
    write_bytes(single.file("a.ans"), art);
    EXPECT_EQ(run_binary({"a.ans", "a.pvx"}, "", single.path).exit_code, 0);
    return read_bytes(single.file("a.pvx"));
}

// --tree mirrors each source's folders under --out, made as needed, and so
// does --out itself when its parent is there; a leading '/' and each '.' are
// left out and each '..' is the folder "__", so that nothing is written
// outside --out. A folder that cannot be made fails its files.
TEST(BatchMode, TheTreeMirrorsTheSourcesFoldersInsideOut) {
    TempFolder folder;
    make_tree(
        folder.path,
        {{"art/x/a.ans", ART}, {"art/y/a.ans", ART_B}, {"other/b.ans", ART}, {"thumbs/", ""}});
    const std::string art = folder.file("art");
    const std::string absolute = folder.file("other/b.ans");
    BinaryRun run = run_binary({"--batch", "--to", "pvx", "--out", "../thumbs/new", "--tree",
                                "x/a.ans", "./y//a.ans", "../other/b.ans", absolute},
                               "", art);
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(without_seconds(run.output), summary(4, 4, 0, 0, 0));
    const std::string picture_a = display_file_of_art(ART);
    const std::string picture_b = display_file_of_art(ART_B);
    const std::map<std::string, const std::string*> expected = {
        {"art/x/a.ans", &ART},
        {"art/y/a.ans", &ART_B},
        {"other/b.ans", &ART},
        {"thumbs/new/x/a.pvx", &picture_a},
        {"thumbs/new/y/a.pvx", &picture_b},
        {"thumbs/new/__/other/b.pvx", &picture_a},
        {"thumbs/new/" + folder.path.substr(1) + "/other/b.pvx", &picture_a},
    };
    Tree left = tree_of(folder.path);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : left) {
        names.push_back(name);
        auto found = expected.find(name);
        EXPECT_TRUE(found != expected.end() && bytes == *found->second) << name;
    }
    EXPECT_EQ(names.size(), expected.size()) << ::testing::PrintToString(names);

    // A file where a mirrored folder would be made.
    write_bytes(folder.file("thumbs/new/z"), "a file, not a folder");
    write_bytes(folder.file("art/z/c.ans"), ART);
    run = run_binary(
        {"--batch", "--to", "pvx", "--out", "../thumbs/new", "--tree", "z/c.ans", "x/a.ans"}, "",
        art);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(without_seconds(run.output), summary(2, 1, 0, 0, 1));
    EXPECT_EQ(run.errors, "vortanex: z/c.ans: not converted: its folder ../thumbs/new/z/ could "
                          "not be made: Not a directory\n");
}

TEST(BatchMode, ListsOfNames) {
    const Tree sources = {{"a.ans", ART}, {"sub/c.ans", ART_B}, {"odd\nname.ans", PICTURE}};
    Tree with_lists = sources;
    with_lists["lines"] = "a.ans\n\nsub/c.ans"; // an empty line, no line end at the end
    with_lists["zeros"] = std::string("odd\nname.ans\0a.ans\0", 20);
    with_lists["crlf"] = "a.ans\r\n";
    with_lists["found"] = std::string("a.ans\0sub/c.ans\0", 16); // find -print0
    with_lists["dotted"] = std::string("a.ans\0.x\n", 9);
    // A long list is read a piece of 64 KiB at a time: a name across two.
    with_lists["long"] =
        std::string(65530, '\n') + "sub/c.ans\n" + std::string(70000, '\n') + "a.ans";
    run_batch_cases({
        {"names across the pieces that a long list is read in",
         with_lists,
         "pvx",
         {"--from-list", "long"},
         {{"sub/c.ans", "sub/c.pvx"}, {"a.ans", "a.pvx"}},
         0,
         summary(2, 2, 0, 0, 0),
         ""},
        {"the long list on standard input",
         with_lists,
         "pvx",
         {"--from-list", "-"},
         {{"sub/c.ans", "sub/c.pvx"}, {"a.ans", "a.pvx"}},
         0,
         summary(2, 2, 0, 0, 0),
         "",
         {},
         with_lists["long"]},
        {"one name a line",
         with_lists,
         "pvx",
         {"--from-list", "lines"},
         {{"a.ans", "a.pvx"}, {"sub/c.ans", "sub/c.pvx"}},
         0,
         summary(2, 2, 0, 0, 0),
         ""},
        {"names that end with a zero byte, one with a line feed in it",
         with_lists,
         "pvx",
         {"--from-list", "zeros", "-0"},
         {{"odd\nname.ans", "odd\nname.pvx"}, {"a.ans", "a.pvx"}},
         0,
         summary(2, 2, 0, 0, 0),
         ""},
        {"the names of the command line first, then the list's",
         with_lists,
         "txt",
         {"sub/c.ans", "--from-list", "lines"},
         {{"sub/c.ans", "sub/c.txt"}, {"a.ans", "a.txt"}},
         1,
         summary(3, 2, 0, 1, 0),
         "vortanex: sub/c.ans: refused: sub/c.ans has the same target, sub/c.txt\n"},
        {"the list on standard input",
         with_lists,
         "png",
         {"--from-list", "-"},
         {{"a.ans", "a.png"}},
         0,
         summary(1, 1, 0, 0, 0),
         "",
         {},
         "a.ans\n"},
        {"a carriage return is part of a name",
         with_lists,
         "png",
         {"--from-list", "crlf"},
         {},
         1,
         summary(1, 0, 0, 0, 1),
         "vortanex: a.ans?: No such file or directory\n"},
        {"NUL-separated names without -0: refused, nothing written",
         with_lists,
         "png",
         {"--from-list", "found"},
         {},
         1,
         summary(1, 0, 0, 1, 0),
         "vortanex: a.ans?sub/c.ans?: refused: a name with a zero byte; use -0 for a list of "
         "NUL-separated names\n"},
        {"a name with a zero byte among lines",
         with_lists,
         "png",
         {"--from-list", "dotted"},
         {},
         1,
         summary(1, 0, 0, 1, 0),
         "vortanex: a.ans?.x: refused: a name with a zero byte; use -0 for a list of "
         "NUL-separated names\n"},
        {"an empty list",
         with_lists,
         "png",
         {"--from-list", "/dev/null"},
         {},
         0,
         summary(0, 0, 0, 0, 0),
         ""},
        {"a list that is not there",
         with_lists,
         "png",
         {"--from-list", "missing"},
         {},
         1,
         "",
         "vortanex: missing: No such file or directory\n"},
    });
}

// A list on standard input that is closed, or open for writing alone, fails
// at once with the reason, and nothing is converted: no worker's channel
// takes the place of the standard input.
TEST(BatchMode, AListOnAStandardInputThatCannotBeReadFails) {
    TempFolder folder;
    write_bytes(folder.file("a.ans"), ART);
    for (const char* input : {"<&-", "0>>a.ans"}) {
        std::string command = "cd '" + folder.path +
                              "' && exec timeout 30 '" VORTANEX_BINARY
                              "' --batch --to png --from-list - " +
                              input + " >out.txt 2>errors.txt";
        int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << input << ": " << status;
        EXPECT_EQ(read_bytes(folder.file("errors.txt")), "vortanex: -: Bad file descriptor\n")
            << input;
        EXPECT_EQ(read_bytes(folder.file("out.txt")), "") << input;
        EXPECT_FALSE(file_exists(folder.file("a.png"))) << input;
    }
}

// A FIFO or a device among a batch's sources is refused before it is read,
// so that one no one writes cannot keep the batch waiting for ever; the
// other sources are converted.
TEST(BatchMode, AFifoOrADeviceSourceIsRefused) {
    TempFolder folder;
    write_bytes(folder.file("a.ans"), ART);
    ASSERT_EQ(::mkfifo(folder.file("nobody-writes.ans").c_str(), 0644), 0);
    ASSERT_EQ(::mkdir(folder.file("out").c_str(), 0755), 0);
    std::string command = "cd '" + folder.path +
                          "' && exec timeout 30 '" VORTANEX_BINARY
                          "' --batch --to png --out out nobody-writes.ans /dev/zero a.ans "
                          ">out.txt 2>errors.txt </dev/null";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(without_seconds(read_bytes(folder.file("out.txt"))), summary(3, 1, 0, 2, 0));
    EXPECT_EQ(read_bytes(folder.file("errors.txt")),
              "vortanex: nobody-writes.ans: refused: not a regular file; a batch reads regular "
              "files only\n"
              "vortanex: /dev/zero: refused: not a regular file; a batch reads regular files "
              "only\n");
    EXPECT_EQ(folder_entries(folder.file("out")), std::vector<std::string>{"a.png"});
}

// Command lines of the batch that are refused before anything is done.
TEST(BatchMode, CommandLinesThatAreRefused) {
    struct Refusal {
        std::vector<std::string> arguments;
        std::string errors;
    };
    const std::string forms = [] {
        std::string errors = run_binary({"--batch", "a.ans"}).errors;
        return errors.substr(errors.rfind(", one of ") + 9);
    }();
    const std::vector<Refusal> refusals = {
        {{"--batch", "a.ans"}, "vortanex: --batch: needs --to FORM, one of " + forms},
        {{"--batch", "--to", "png"},
         "vortanex: --batch: no SOURCE given; vortanex --help tells the forms\n"},
        {{"--batch", "--to", "gif", "a.ans"},
         "vortanex: gif: unknown form for --to; the forms are " + forms},
        {{"--batch", "--print", "--to", "png", "a.ans"},
         "vortanex: --batch and --print are two forms; give one of them\n"},
        {{"--batch", "--info", "--to", "png", "a.ans"},
         "vortanex: --batch and --info are two forms; give one of them\n"},
        {{"--batch", "--to", "png", "a.ans", "-"},
         "vortanex: -: a batch names each target after its source, and standard input has no "
         "name; ./- is a file of that name\n"},
        {{"--batch", "--to", "png", "-0", "a.ans"},
         "vortanex: -0: given without --from-list; vortanex --help tells the forms\n"},
        {{"--batch", "--to", "png", "--jobs", "0", "a.ans"},
         "vortanex: 0: --jobs takes a number of workers from 1 to 1024\n"},
        {{"--batch", "--to", "png", "-j", "1025", "a.ans"},
         "vortanex: 1025: --jobs takes a number of workers from 1 to 1024\n"},
        {{"--batch", "--to", "png", "--jobs=two", "a.ans"},
         "vortanex: two: --jobs takes a number of workers from 1 to 1024\n"},
        {{"--batch", "--to", "png", "--jobs", "99999999999", "a.ans"},
         "vortanex: 99999999999: --jobs takes a number of workers from 1 to 1024\n"},
        {{"--batch", "--to", "png", "--jobs"},
         "vortanex: --jobs: needs a value; vortanex --help tells the forms\n"},
        {{"--batch", "--to", "png", "--out", "missing/deeper", "a.ans"},
         "vortanex: missing/deeper: --out is made when missing, but its parent folder must "
         "exist: No such file or directory\n"},
        {{"--batch", "--to", "png", "--out", "", "a.ans"},
         "vortanex: : --out needs a folder that exists: No such file or directory\n"},
        {{"--batch", "--to", "png", "--tree", "a.ans"},
         "vortanex: --tree: needs --out FOLDER, under which the sources' folders are "
         "mirrored\n"},
        {{"--batch", "--to", "png", "--out", "a.ans", "a.ans"},
         "vortanex: a.ans: --out needs a folder that exists: Not a directory\n"},
        {{"a.ans", "a.png", "--out", "."},
         "vortanex: --out: given without --batch; vortanex --help tells the forms\n"},
        {{"--from-list", "list", "--to", "png"},
         "vortanex: --from-list: given without --batch; vortanex --help tells the forms\n"},
        {{"a.ans", "a.png", "-0"},
         "vortanex: -0: given without --batch; vortanex --help tells the forms\n"},
        {{"a.ans", "a.png", "--jobs", "2"},
         "vortanex: --jobs: given without --batch; vortanex --help tells the forms\n"},
        {{"a.ans", "a.png", "--skip-done"},
         "vortanex: --skip-done: given without --batch; vortanex --help tells the forms\n"},
        {{"a.ans", "a.png", "--keep-extension"},
         "vortanex: --keep-extension: given without --batch; vortanex --help tells the forms\n"},
        {{"a.ans", "a.png", "--tree"},
         "vortanex: --tree: given without --batch; vortanex --help tells the forms\n"},
    };
    for (const Refusal& refusal : refusals) {
        TempFolder folder;
        write_bytes(folder.file("a.ans"), ART);
        BinaryRun run = run_binary(refusal.arguments, "", folder.path);
        std::string shown = refusal.arguments[0] + " " + refusal.arguments.back();
        EXPECT_EQ(run.exit_code, 1) << shown;
        EXPECT_EQ(run.output, "") << shown;
        EXPECT_EQ(run.errors, refusal.errors) << shown;
        EXPECT_EQ(folder_entries(folder.path), std::vector<std::string>{"a.ans"}) << shown;
    }
}

// Sets a file's last change to a number of seconds before now.
void age_file(const std::string& path, int seconds) {
    // utimensat takes the access time first and the time of the last change second; both are set
    // to the same moment.
    timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    // A failed ASSERT in a helper returns from the helper only; the calling test is marked as
    // failed but runs on.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

TEST(BatchMode, SkipDoneKeepsTargetsNewerThanTheirSources) {
    TempFolder folder;
    make_tree(folder.path, {{"a.ans", ART}, {"b.ans", ART_B}, {"c.txt", PICTURE}});
    for (const char* name : {"a.ans", "b.ans", "c.txt"})
        age_file(folder.file(name), 60);
    const std::vector<std::string> batch = {"--batch", "--to",  "pvx",  "--skip-done",
                                            "a.ans",   "b.ans", "c.txt"};
    BinaryRun first = run_binary(batch, "", folder.path);
    EXPECT_EQ(first.exit_code, 0);
    EXPECT_EQ(without_seconds(first.output), summary(3, 3, 0, 0, 0));
    Tree done = tree_of(folder.path);

    // b.ans changed since its target was made, c.txt's target is gone.
    write_bytes(folder.file("b.ans"), ART);
    ::unlink(folder.file("c.pvx").c_str());
    write_bytes(folder.file("a.pvx"), "@07@kept as it is");
    age_file(folder.file("a.ans"), 120);
    BinaryRun resumed = run_binary(batch, "", folder.path);
    EXPECT_EQ(resumed.exit_code, 0);
    EXPECT_EQ(without_seconds(resumed.output), summary(3, 2, 1, 0, 0));
    EXPECT_EQ(resumed.errors, "");
    EXPECT_EQ(read_bytes(folder.file("a.pvx")), "@07@kept as it is");
    EXPECT_EQ(read_bytes(folder.file("b.pvx")), done["a.pvx"]) << "b.ans holds ART now";
    EXPECT_EQ(read_bytes(folder.file("c.pvx")), done["c.pvx"]);

    // A target as old as its source, or older, is converted again.
    age_file(folder.file("a.pvx"), 180);
    BinaryRun again = run_binary(batch, "", folder.path);
    EXPECT_EQ(without_seconds(again.output), summary(3, 1, 2, 0, 0));
    EXPECT_EQ(read_bytes(folder.file("a.pvx")), done["a.pvx"]);
}

// ---- Ends mid-batch ----------------------------------------------------------

// A batch started as a process group of its own, without a terminal.
struct RunningBatch {
    // Also the number of the process group, because the child calls setsid: kill and waitpid on
    // -pid reach the batch and its workers together.
    pid_t pid = -1;
    // As waitpid gives it, to be read with WIFEXITED and WIFSIGNALED once the batch has been
    // waited for.
    int status = 0;
};

// Starts a batch in a folder, in a new session (its own process group).
RunningBatch start_batch(const std::string& folder, const std::vector<std::string>& arguments) {
    RunningBatch batch;
    batch.pid = ::fork();
    if (batch.pid == 0) {
        // The signals as a shell on a terminal gives them, whatever this
        // process was started with (a background job ignores SIGINT, nohup
        // SIGHUP, and the program keeps a signal that it started ignoring).
        faults::reset_signals();
        ::setsid();
        int nothing = ::open("/dev/null", O_RDWR);
        ::dup2(nothing, STDIN_FILENO);
        ::dup2(nothing, STDOUT_FILENO);
        ::dup2(nothing, STDERR_FILENO);
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        std::vector<std::string> words = {VORTANEX_BINARY};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return batch;
}

// Waits (a minute at most) until a condition holds; gives whether it did.
bool wait_for(const std::function<bool()>& holds) {
    // Tests first and sleeps a millisecond after, so a condition that already holds costs no wait.
    // The time that the condition itself takes comes on top of the sleeps.
    for (int i = 0; i < 60000; ++i) {
        if (holds()) return true;
        ::usleep(1000);
    }
    return false;
}

// How many files of a folder end in an extension.
size_t count_ending(const std::string& folder, const std::string& extension) {
    size_t count = 0;
    for (const std::string& name : folder_entries(folder))
        if (name.size() > extension.size() &&
            name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
            ++count;
    return count;
}

// The workers of a batch: its children.
std::vector<pid_t> children_of(pid_t pid) {
    // Linux lists here, separated by blanks, the children that the process's main thread started.
    // If the batch has already ended, the file cannot be opened and the result is empty.
    std::ifstream list("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                       "/children");
    std::vector<pid_t> children;
    for (pid_t child = 0; list >> child;)
        children.push_back(child);
    return children;
}

// Waits for the batch and for every process of its group (its workers, which
// this process takes in when their starter ends before them).
void wait_for_whole_group(RunningBatch& batch) {
    // The batch itself is taken in first, by its own number, because the loop below discards the
    // status of whatever it collects.
    ASSERT_EQ(::waitpid(batch.pid, &batch.status, 0), batch.pid);
    // Ended workers stay in the group until someone waits for them, so they are collected before
    // the group is probed. Signal 0 delivers nothing, and fails once no process of the group is
    // left. This needs the test to be a subreaper, or orphaned workers would go to another
    // process.
    EXPECT_TRUE(wait_for([&] {
        while (::waitpid(-batch.pid, nullptr, WNOHANG) > 0) {
        }
        return ::kill(-batch.pid, 0) != 0;
    })) << "workers still running";
}

// A folder of many tall art files, and the image that each becomes.
struct ArtFolder {
    TempFolder folder;
    // One image does for every target, since all the sources hold the same TALL_ART.
    std::string image;
    // Enough files that a signal sent after the first few targets still finds most of the work
    // undone.
    static constexpr int FILES = 120;
    ArtFolder() {
        std::string list;
        for (int i = 0; i < FILES; ++i) {
            std::string name = "art" + std::to_string(i) + ".ans";
            write_bytes(folder.file(name), TALL_ART);
            list += name + "\n";
        }
        write_bytes(folder.file("list"), list);
        // The single-file form makes the reference image. It is deleted again below, or
        // count_ending would count it among the batch's targets.
        EXPECT_EQ(run_binary({"art0.ans", "one.png"}, "", folder.path).exit_code, 0);
        image = read_bytes(folder.file("one.png"));
        ::unlink(folder.file("one.png").c_str());
    }
    // Every target is whole or absent, and no part folder is left.
    void expect_whole_or_absent(const std::string& what) const {
        for (const std::string& name : folder_entries(folder.path)) {
            // rfind with position 0 tests for a prefix only, so npos means that the name does not
            // begin with ".vortanex-".
            EXPECT_EQ(name.rfind(".vortanex-", 0), std::string::npos) << what << ": " << name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) {
                // A target cut short by the kill would differ from the reference in its bytes, so
                // being present must mean being complete.
                EXPECT_EQ(read_bytes(folder.file(name)), image) << what << ": " << name;
            }
        }
    }
};

TEST(BatchMode, AKillMidBatchLeavesEachTargetWholeOrAbsentAndSkipDoneResumes) {
    // Makes this process the parent of workers whose starter dies first, so that
    // wait_for_whole_group can collect them. The setting holds for the whole test process from
    // here on.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    struct Kill {
        const char* what;
        int signal;
        // When false, only the starter gets the signal, and the workers have to notice its end and
        // stop by themselves, even after a SIGKILL that the starter cannot handle.
        bool whole_group; // as Ctrl-C on a terminal signals every process of the group
    };
    for (const Kill& kill :
         {Kill{"Ctrl-C", SIGINT, true}, Kill{"SIGTERM to the batch", SIGTERM, false},
          Kill{"SIGKILL to the batch", SIGKILL, false},
          Kill{"SIGHUP to every process", SIGHUP, true}}) {
        ArtFolder art;
        RunningBatch batch = start_batch(
            art.folder.path, {"--batch", "--to", "png", "--jobs", "3", "--from-list", "list"});
        // Three finished targets show that the workers are running and that the child has its own
        // group, so signalling -pid below reaches the right processes.
        ASSERT_TRUE(wait_for([&] { return count_ending(art.folder.path, ".png") >= 3; }))
            << kill.what;
        ::kill(kill.whole_group ? -batch.pid : batch.pid, kill.signal);
        // The files may be examined only when no worker is left, as one still running could add or
        // replace a target during the checks.
        wait_for_whole_group(batch);
        // The batch must end by the signal itself and not by an exit code of its own, so that the
        // shell or script that started it can tell it was interrupted.
        EXPECT_TRUE(WIFSIGNALED(batch.status) && WTERMSIG(batch.status) == kill.signal)
            << kill.what;
        art.expect_whole_or_absent(kill.what);
        size_t made = count_ending(art.folder.path, ".png");
        // If all 120 targets were there, the workers would have gone on despite the signal.
        EXPECT_LT(made, static_cast<size_t>(ArtFolder::FILES)) << kill.what << ": not stopped";

        BinaryRun resumed = run_binary(
            {"--batch", "--to", "png", "--skip-done", "--from-list", "list"}, "", art.folder.path);
        EXPECT_EQ(resumed.exit_code, 0) << kill.what;
        // Every whole target counts as kept and the rest are converted: with 5 made before the
        // kill, that is 115 converted and 5 kept.
        EXPECT_EQ(without_seconds(resumed.output),
                  summary(ArtFolder::FILES, ArtFolder::FILES - static_cast<int>(made),
                          static_cast<int>(made), 0, 0))
            << kill.what;
        EXPECT_EQ(count_ending(art.folder.path, ".png"), static_cast<size_t>(ArtFolder::FILES));
        art.expect_whole_or_absent(kill.what + std::string(", resumed"));
    }
}

TEST(BatchMode, AWorkerThatEndsFailsItsFileAndTheOthersGoOn) {
    ArtFolder art;
    RunningBatch batch;
    int errors[2];
    // Standard error goes into a pipe because the message about the lost worker is checked. That
    // is why the test forks by itself and does not use start_batch, which sends it to /dev/null.
    ASSERT_EQ(::pipe(errors), 0);
    batch.pid = ::fork();
    if (batch.pid == 0) {
        ::dup2(errors[1], STDERR_FILENO);
        ::close(errors[0]);
        int nothing = ::open("/dev/null", O_RDWR);
        ::dup2(nothing, STDIN_FILENO);
        ::dup2(nothing, STDOUT_FILENO);
        ::setsid();
        if (::chdir(art.folder.path.c_str()) != 0) ::_exit(126);
        ::execl(VORTANEX_BINARY, VORTANEX_BINARY, "--batch", "--to", "png", "--jobs", "2",
                "--from-list", "list", nullptr);
        ::_exit(127);
    }
    ::close(errors[1]);
    // By now the workers are converting files, so children_of has something to find.
    ASSERT_TRUE(wait_for([&] { return count_ending(art.folder.path, ".png") >= 2; }));
    std::vector<pid_t> workers = children_of(batch.pid);
    ASSERT_FALSE(workers.empty());
    ::kill(workers.front(), SIGKILL);
    std::string lines;
    char chunk[4096];
    // The read gives 0 only after every process holding the write end has closed it, the batch and
    // its workers included. The parent therefore closes its own copy above, or this loop would
    // never end.
    for (ssize_t got; (got = ::read(errors[0], chunk, sizeof chunk)) > 0;)
        lines.append(chunk, static_cast<size_t>(got));
    ::close(errors[0]);
    ASSERT_EQ(::waitpid(batch.pid, &batch.status, 0), batch.pid);
    // Killed between two files, it failed none: the others did its files.
    bool between_files = WIFEXITED(batch.status) && WEXITSTATUS(batch.status) == 0;
    // Exit code 1 means that the killed worker had a file in hand, and 0 that it was between two
    // files.
    EXPECT_TRUE(WIFEXITED(batch.status) && (WEXITSTATUS(batch.status) == 1 || between_files));
    if (!between_files) {
        // Which file was hit depends on timing, so any number will do, as in "vortanex: art17.ans:
        // not converted: ...". The lines must hold this one message and nothing more.
        EXPECT_TRUE(is_numbered(lines, "vortanex: art",
                                ".ans: not converted: its worker ended with signal 9 (Killed)\n"))
            << lines;
    }
    // The killed worker's file failed; it may have been written whole just before.
    EXPECT_GE(count_ending(art.folder.path, ".png"), static_cast<size_t>(ArtFolder::FILES - 1));
    art.expect_whole_or_absent("a worker killed");
}

// ---- The status line -----------------------------------------------------------

TEST(BatchMode, AStatusLineOnATerminalAndNoneElsewhere) {
    TempFolder folder;
    std::string list;
    for (int i = 0; i < 40; ++i) {
        write_bytes(folder.file("art" + std::to_string(i) + ".ans"), TALL_ART);
        list += "art" + std::to_string(i) + ".ans\n";
    }
    write_bytes(folder.file("list"), list);
    const std::vector<std::string> batch = {"--batch", "--to",        "png", "--jobs",
                                            "2",       "--from-list", "list"};
    BinaryRun piped = run_binary(batch, "", folder.path);
    EXPECT_EQ(piped.exit_code, 0);
    EXPECT_EQ(piped.errors, "") << "no status line where standard error is no terminal";

    TerminalRun run;
    auto started = std::chrono::steady_clock::now();
    start_on_terminal(run, batch);
    int status = 0;
    wait_until(run, &status, [] { return false; });
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The summary, whole, may reach the terminal's reader after the end.
    EXPECT_TRUE(wait_for_output(run, [](const std::string& shown) {
        size_t summary = shown.find("40 files: 40 converted");
        return summary != std::string::npos && shown.find('\n', summary) != std::string::npos;
    })) << output_so_far(run);
    std::string shown = output_so_far(run);
    EXPECT_NE(shown.find("\r["), std::string::npos) << shown;
    EXPECT_NE(shown.find("/40 files, "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" left, 0 failed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\r\x1b[K40 files: 40 converted"), std::string::npos)
        << "the status line is taken off before the summary: " << shown;
    EXPECT_EQ(shown.find("\x1b[?1049h"), std::string::npos) << "the terminal is not taken over";
    size_t redraws = 0;
    for (size_t at = shown.find("\r["); at != std::string::npos; at = shown.find("\r[", at + 1))
        ++redraws;
    EXPECT_LE(static_cast<double>(redraws), seconds * 10 + 2) << "ten redraws a second at most";
}

} // namespace
