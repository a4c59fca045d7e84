// Packs as sources of --info, --batch and the catalogue, on the built
// program: packs made here of each format, with art, files that are no art and
// hostile members (a bomb, ../x, an absolute path, a name with ESC); the
// catalogue's rows for the corpus against --info --json; a kill mid-batch
// leaves the catalogue as the batch before left it.
#include "driver/catalogue.h"
#include "driver/source_facts.h"
#include "pc/fault_seams.h"
#include "support/test_machine.h"
#include "support/test_packs.h"
#include "support/xbin_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef VORTANEX_BINARY
// The kill test starts the program itself with execl, which makes no search of PATH, so this
// fallback name is looked for in the current folder.
#define VORTANEX_BINARY "vortanex"
#endif

namespace {

// A flat JSON object's fields as texts: strings unquoted and unescaped,
// numbers, true, false and null as written, a list of strings joined by line
// feeds.
using Fields = std::map<std::string, std::string>;

// Reads a JSON string at `at` (its opening quote), unescaped.
std::string read_json_string(const std::string& json, size_t& at) {
    // Leaves `at` just past the closing quote, where the caller expects a colon, a comma or a
    // bracket. A backslash takes the next character with it, so an escaped quote does not end the
    // string.
    std::string text;
    for (++at; at < json.size() && json[at] != '"'; ++at) {
        if (json[at] != '\\') {
            text.push_back(json[at]);
            continue;
        }
        char escaped = json[++at];
        if (escaped == 'u') {
            text.push_back(static_cast<char>(std::stoi(json.substr(at + 1, 4), nullptr, 16)));
            at += 4;
        } else {
            text.push_back(escaped == 'n' ? '\n' : escaped);
        }
    }
    ++at;
    return text;
}

// The fields of one line of JSON, as --info --json writes them.
Fields read_fields(const std::string& line) {
    Fields fields;
    // A line without a brace gives no fields: npos + 1 wraps to 0, and the loop ends at once
    // unless the line begins with a quote.
    size_t at = line.find('{') + 1;
    // The reader counts on JSON without spaces: a key must follow its comma directly, and a value
    // its colon, or the loop stops early.
    while (at < line.size() && line[at] == '"') {
        std::string key = read_json_string(line, at);
        ++at; // the colon
        std::string value;
        if (line[at] == '"') {
            value = read_json_string(line, at);
        } else if (line[at] == '[') {
            // The items are joined by line feeds, so ["a","b"] is read as a, a line feed and b.
            // The catalogue test compares its comments column with this form.
            for (++at; line[at] != ']';) {
                if (line[at] == ',') ++at;
                value += (value.empty() ? "" : "\n") + read_json_string(line, at);
            }
            ++at;
        } else {
            // A number, true, false or null runs up to the next comma or the closing brace and is
            // kept as its text, which is why the tests compare with "1" and "null".
            size_t end = line.find_first_of(",}", at);
            value = line.substr(at, end - at);
            at = end;
        }
        fields[key] = value;
        if (line[at] == ',') ++at;
        if (line[at] == '}') break;
    }
    return fields;
}

// The lines of a text.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        // A last line without a line feed still counts, while a line feed at the very end adds no
        // empty line after it. An empty text has no lines.
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// An ANSI piece of one line, with a SAUCE record.
std::string piece(const std::string& text, const std::string& title, const std::string& author) {
    // One drawn row in bright yellow on blue, then the record. The date goes in as 19960501 and is
    // expected back as 1996-05-01.
    return "\x1b[1;33;44m" + text + "\x1b[0m\r\n" +
           make_test_sauce(title, author, "Test Group", "19960501");
}

// The paths of every file under a folder (links too), below it.
void list_files(const std::string& folder, const std::string& below,
                std::vector<std::string>& files) {
    for (const std::string& name : folder_entries(folder)) {
        std::string path = folder + "/" + name;
        struct stat info {};
        // lstat looks at the link and not at what it points to, so a link is listed as a file and
        // never followed. An entry that has gone since the folder was listed is passed over;
        // count_images depends on that, because it walks the folder while a batch is still writing
        // there.
        if (::lstat(path.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode))
            list_files(path, below + name + "/", files);
        else
            files.push_back(below + name);
    }
}

// The tests compare the result with lists in a set order, so it rests on folder_entries giving the
// names sorted.
std::vector<std::string> files_under(const std::string& folder) {
    std::vector<std::string> files;
    list_files(folder, "", files);
    return files;
}

// The rows of the catalogue's table, each as its fields by column, null as "null".
std::vector<Fields> read_catalogue(const std::string& name) {
    std::vector<Fields> rows;
    sqlite3* database = nullptr;
    // Opened for reading only, so looking for a catalogue that is not there does not create one.
    // The handle is closed even after a failed open, because SQLite may have allocated it all the
    // same. No rows come back in that case, and the tests see it as a wrong count.
    if (sqlite3_open_v2(name.c_str(), &database, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(database);
        return rows;
    }
    sqlite3_stmt* query = nullptr;
    // Sorting by target gives the rows a fixed order, on which the kill test relies when it looks
    // at rows 0 and 1.
    if (sqlite3_prepare_v2(database, "SELECT * FROM art ORDER BY target", -1, &query, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(query) == SQLITE_ROW) {
            Fields row;
            for (int column = 0; column < sqlite3_column_count(query); ++column) {
                const auto* text =
                    reinterpret_cast<const char*>(sqlite3_column_text(query, column));
                // A null column comes back as a null pointer, from which no string can be built.
                // The word "null" is also what read_fields keeps for a JSON null, so the two can
                // be compared directly.
                row[sqlite3_column_name(query, column)] = text != nullptr ? text : "null";
            }
            rows.push_back(row);
        }
    }
    // The query goes before the connection: sqlite3_close refuses to close a database that still
    // has an open statement. Finalizing a null query, as after a failed prepare, does nothing.
    sqlite3_finalize(query);
    sqlite3_close(database);
    return rows;
}

// Three members are art and two are not, with one of the two placed between art so that skipping
// must not disturb the order. The tests refer to the members by index (0, 1 and 3 are the art) and
// count "2 members skipped", so a change here has to be followed there.
const std::vector<TestMember> ART_MEMBERS = {
    {"FILE_ID.DIZ", "The test pack of May 1996\r\n"},
    {"ONE.ANS", piece("first piece", "Opening", "Ann Artist")},
    {"readme.exe", "MZ not art"},
    {"GROUP/TWO.ANS", piece("second piece", "Closing", "Bo Drawer")},
    {"picture.gif", "GIF89a"},
};

TEST(PackSources, InfoJsonGivesEachArtMemberOfEachFormatInItsOrder) {
    TempFolder folder;
    for (const char* format : {"zip", "7z", "tar.gz", "lha"}) {
        SCOPED_TRACE(format);
        std::string pack = std::string("pack.") + format;
        write_bytes(pack, make_test_pack(format, ART_MEMBERS));
        BinaryRun run = run_binary({"--info", "--json", pack});
        EXPECT_EQ(run.exit_code, 0) << run.errors;
        EXPECT_EQ(run.errors, "vortanex: " + pack +
                                  ": 2 members skipped: not art that VORTANEX "
                                  "reads\n");
        std::vector<std::string> lines = split_lines(run.output);
        // An assertion that stops the test, since the lines are read by index below.
        ASSERT_EQ(lines.size(), 3U) << run.output;
        // The art in the order it has in the pack, with readme.exe at index 2 left out.
        const TestMember* art[] = {&ART_MEMBERS[0], &ART_MEMBERS[1], &ART_MEMBERS[3]};
        for (size_t i = 0; i < 3; ++i) {
            Fields fields = read_fields(lines[i]);
            EXPECT_EQ(fields["name"], art[i]->name);
            EXPECT_EQ(fields["pack"], pack);
            EXPECT_EQ(fields["kind"], "ans");
            EXPECT_EQ(fields["size"], std::to_string(art[i]->bytes.size()));
            // A SHA-256 is 32 bytes, written as 64 hex digits.
            EXPECT_EQ(fields["sha256"].size(), 64U);
        }
        Fields one = read_fields(lines[1]);
        EXPECT_EQ(one["title"], "Opening");
        EXPECT_EQ(one["author"], "Ann Artist");
        EXPECT_EQ(one["group"], "Test Group");
        EXPECT_EQ(one["date"], "1996-05-01");
        EXPECT_EQ(one["width"], "80");
        EXPECT_EQ(one["height"], "1"); // the whole drawing: the one row drawn
        // FILE_ID.DIZ is listed as art although it has no SAUCE record; the facts that would come
        // from one are then null and not empty texts.
        EXPECT_EQ(read_fields(lines[0])["sauce"], "false");
        EXPECT_EQ(read_fields(lines[0])["title"], "null");
    }
    // The same member as a file of its own has the same facts but its pack.
    write_bytes("ONE.ANS", ART_MEMBERS[1].bytes);
    BinaryRun file = run_binary({"--info", "--json", "ONE.ANS"});
    Fields fields = read_fields(file.output);
    EXPECT_EQ(fields["pack"], "null");
    BinaryRun member = run_binary({"--info", "--json", "pack.zip"});
    // The pack.zip of the loop's first round is still there, and ONE.ANS is the second of its
    // lines.
    Fields from_pack = read_fields(split_lines(member.output)[1]);
    for (const char* key : {"kind", "size", "width", "height", "title", "date", "sha256"})
        EXPECT_EQ(fields[key], from_pack[key]) << key;
    // Plain --info: each member's record under its name.
    BinaryRun plain = run_binary({"--info", "pack.zip"});
    EXPECT_EQ(plain.exit_code, 0);
    EXPECT_NE(plain.output.find("pack.zip:ONE.ANS:\ntitle: Opening\nauthor: Ann Artist\n"),
              std::string::npos)
        << plain.output;
    EXPECT_NE(plain.output.find("pack.zip:FILE_ID.DIZ:\nno SAUCE record\n"), std::string::npos);
}

// The size and SHA-256 that --info --json tells are those of the file's bytes
// on disk, or of the member's in its pack, whatever part of them its kind
// reads: a display file, a text past the PC's buffer, binary text, XBin. A
// display file longer than its 4,010 bytes, whose file image would be its
// length modulo 65,536, is refused and tells no facts at all.
TEST(PackSources, InfoJsonTellsTheSizeAndSha256OfTheBytesOnDisk) {
    TempFolder folder;
    // 320 cells of a letter and an attribute make 640 bytes, two rows at 160 columns; the letters
    // start again from a after z.
    std::string cells;
    for (size_t cell = 0; cell < 160 * 2; ++cell)
        cells += {static_cast<char>('a' + cell % 26), '\x1e'};
    // LONG.ANS passes 65,535 bytes with its 70,000 letters, so a size or hash taken from a 16-bit
    // length or a cut buffer would differ from that of the bytes on disk.
    const std::vector<TestMember> told = {
        {"SCREEN.PVX", display_file_of("AB", 0x1F)},
        {"LONG.ANS", "\x1b[31m" + std::string(70000, 'x') + "\r\n" +
                         make_test_sauce("Long", "Ann", "Test Group", "19960501")},
        {"ART.BIN", cells},
        {"ART.XB", xbin_file::header(4, 1, 16, 0) + std::string("a\x1e"
                                                                "b\x1e"
                                                                "c\x1e"
                                                                "d\x1e")},
    };
    // IMAGE.PVX is the valid SCREEN.PVX with exactly 65,536 bytes added, so modulo 65,536 the two
    // lengths are equal. Only a check of the full length can refuse it.
    const std::vector<TestMember> refused = {
        {"LONG.PVX", display_file_of("AB", 0x1F) + std::string(70000, '\0')},
        {"IMAGE.PVX", display_file_of("AB", 0x1F) + std::string(65536, '\0')},
    };
    // The refused files come after the told ones, both on the command line and in the pack. Their
    // refusal must not stop the run, since the pack is read after them.
    std::vector<TestMember> all = told;
    all.insert(all.end(), refused.begin(), refused.end());
    write_bytes("pack.zip", make_test_pack("zip", all));
    std::vector<std::string> arguments = {"--info", "--json"};
    for (const TestMember& member : all) {
        write_bytes(member.name, member.bytes);
        arguments.push_back(member.name);
    }
    arguments.push_back("pack.zip");
    BinaryRun run = run_binary(arguments);
    // One refused source is enough for exit code 1, though the facts of the others are still
    // printed.
    EXPECT_EQ(run.exit_code, 1);
    std::vector<std::string> lines = split_lines(run.output);
    // Each told file is expected twice, once as a file and once as a member of the pack.
    ASSERT_EQ(lines.size(), 2 * told.size()) << run.output << run.errors;
    for (size_t i = 0; i < lines.size(); ++i) {
        const TestMember& member = told[i % told.size()];
        const auto* bytes = reinterpret_cast<const uint8_t*>(member.bytes.data());
        Fields fields = read_fields(lines[i]);
        EXPECT_EQ(fields["name"], member.name);
        EXPECT_EQ(fields["pack"], i < told.size() ? "null" : "pack.zip") << member.name;
        EXPECT_EQ(fields["size"], std::to_string(member.bytes.size())) << member.name;
        EXPECT_EQ(fields["sha256"], compute_sha256(bytes, member.bytes.size())) << member.name;
    }
    // Each refusal is looked for under both names, the file's own and the member's with its pack
    // and a colon before it.
    for (const TestMember& member : refused)
        for (const std::string& name : {member.name, "pack.zip:" + member.name})
            EXPECT_NE(run.errors.find("vortanex: " + name +
                                      ": longer than the 4010 bytes of a display file\n"),
                      std::string::npos)
                << run.errors;
}

// A pack of hostile members: a bomb, a way out of the folder, an absolute
// path, a name with ESC, a link, and art beside them.
std::string make_hostile_pack() {
    // The order carries the test: the members that are refused one by one come before the bomb,
    // and AFTER.ANS comes behind it to show where reading stops. The bomb is 80 MiB of spaces,
    // which gzip packs far below a hundredth of their size, so the limit of 100 times the bytes
    // read is passed.
    return make_test_pack("tar.gz",
                          {{"GOOD.ANS", piece("good piece", "Good", "Ann")},
                           {"../x.ans", piece("out", "Out", "Mallory")},
                           {"/tmp/abs.ans", piece("abs", "Abs", "Mallory")},
                           {"e\x1b]2;pwned\x07.ans", piece("escape", "Esc", "Mallory")},
                           {"LINK.ANS", "/etc/passwd", TestMember::LINK_MEMBER},
                           {"BOMB.ANS", std::string(80 << 20, ' ')},
                           {"AFTER.ANS", piece("after", "After", "Ann")}},
                          1);
}

TEST(PackSources, HostileMembersAreRefusedOrShownSafelyAndNothingIsWrittenOutsideOut) {
    TempFolder folder;
    write_bytes("hostile.tar.gz", make_hostile_pack());
    write_bytes("good.zip", make_test_pack("zip", {{"FINE.ANS", piece("fine", "Fine", "Ann")}}));
    ::mkdir("out", 0755);
    BinaryRun batch = run_binary(
        {"--batch", "--to", "png", "--out", "out", "--tree", "hostile.tar.gz", "good.zip"});
    EXPECT_EQ(batch.exit_code, 1);
    // The pack stops at its bomb; its members before it are done or refused,
    // those after it never reached; the other pack goes on.
    EXPECT_NE(batch.errors.find("vortanex: hostile.tar.gz:../x.ans: refused: its name holds .., "
                                "which is never made into a path\n"),
              std::string::npos)
        << batch.errors;
    EXPECT_NE(batch.errors.find("vortanex: hostile.tar.gz:/tmp/abs.ans: refused: its name is an "
                                "absolute path, which is never made into a path\n"),
              std::string::npos);
    EXPECT_NE(batch.errors.find("vortanex: hostile.tar.gz:e?]2;pwned?.ans: refused: its name "
                                "holds a control character, and is never made into a path\n"),
              std::string::npos);
    EXPECT_NE(batch.errors.find("vortanex: hostile.tar.gz: refused: it unpacks to more than 100 "
                                "times the bytes read"),
              std::string::npos);
    EXPECT_EQ(batch.errors.find("AFTER.ANS"), std::string::npos); // never reached
    // The name with ESC is reported with "?" in its place; a raw one in the errors would reach the
    // terminal.
    EXPECT_EQ(batch.errors.find('\x1b'), std::string::npos);
    std::vector<std::string> written = files_under("out");
    // The pack's folder takes its name without both extensions, so hostile.tar.gz gives hostile.
    // The good member before the bomb keeps its image although the pack as a whole fails.
    EXPECT_EQ(written, (std::vector<std::string>{"good/FINE.png", "hostile/GOOD.png"}));
    // A "../" followed from the pack's folder would add a file to the list above; one followed
    // from out would leave x.png here.
    EXPECT_FALSE(file_exists("x.png"));
    EXPECT_FALSE(file_exists("/tmp/abs.png"));
    // --info shows every name safely (JSON's escapes), and reads no link.
    BinaryRun info = run_binary({"--info", "--json", "hostile.tar.gz"});
    EXPECT_EQ(info.exit_code, 1);
    // --info makes no paths, so it lists the names that the batch refuses, with the control
    // characters as JSON escapes.
    EXPECT_NE(info.output.find("\"name\":\"e\\u001b]2;pwned\\u0007.ans\""), std::string::npos)
        << info.output;
    EXPECT_NE(info.output.find("\"name\":\"../x.ans\""), std::string::npos);
    // Had the link been followed, its line would tell the size and hash of a file outside the
    // pack.
    EXPECT_EQ(info.output.find("LINK.ANS"), std::string::npos);
    EXPECT_EQ(info.output.find('\x1b'), std::string::npos);
    EXPECT_NE(info.errors.find("as a zip bomb does"), std::string::npos);
    EXPECT_NE(info.errors.find("vortanex: hostile.tar.gz: 1 member skipped"), std::string::npos)
        << info.errors;
}

TEST(PackSources, APackThatCannotBeReadFailsAloneWithItsReason) {
    TempFolder folder;
    write_bytes("good.zip", make_test_pack("zip", {{"FINE.ANS", piece("fine", "Fine", "Ann")}}));
    std::string broken = make_test_pack("zip", {{"A.ANS", std::string(4000, 'a')}});
    // A zip keeps its directory of members at the end, so half of the file has lost it.
    write_bytes("cut.zip", broken.substr(0, broken.size() / 2));
    write_bytes("text.zip", "no pack at all\n");
    write_bytes("old.arj", std::string("\x60\xea", 2) + std::string(100, '\0'));
    ::mkdir("out", 0755);
    BinaryRun batch = run_binary({"--batch", "--to", "png", "--out", "out", "text.zip", "cut.zip",
                                  "old.arj", "missing.zip", "good.zip"});
    // Four of the five packs fail; good.zip comes last, so its image shows that no failure before
    // it ended the batch.
    EXPECT_EQ(batch.exit_code, 1);
    EXPECT_NE(batch.errors.find("vortanex: text.zip: "), std::string::npos) << batch.errors;
    EXPECT_NE(batch.errors.find("vortanex: cut.zip"), std::string::npos);
    EXPECT_NE(batch.errors.find("vortanex: old.arj: refused: an ARJ pack cannot be read here"),
              std::string::npos);
    EXPECT_NE(batch.errors.find("vortanex: missing.zip: No such file or directory"),
              std::string::npos);
    EXPECT_EQ(files_under("out"), (std::vector<std::string>{"good/FINE.png"}));
    // A conversion's source or target named as a pack is refused as ever.
    std::string pack = read_bytes("good.zip");
    write_bytes("FINE.ANS", piece("fine", "Fine", "Ann"));
    // A pack is tried as the source, as the target, in show mode and with --print, each of which
    // takes one picture and no collection.
    for (const std::vector<std::string>& form : {std::vector<std::string>{"good.zip", "out.png"},
                                                 {"FINE.ANS", "good.zip"},
                                                 {"old.arj", "out.png"},
                                                 {"good.zip", "/c"},
                                                 {"--print", "good.zip"}}) {
        BinaryRun run = run_binary(form);
        EXPECT_EQ(run.exit_code, 1) << form[0] << " " << form[1];
        EXPECT_NE(run.errors.find(": refused: "), std::string::npos) << run.errors;
    }
    // The pack was also named as a target, so its bytes are compared with those read before the
    // loop.
    EXPECT_EQ(read_bytes("good.zip"), pack);
    EXPECT_FALSE(file_exists("out.png"));
}

TEST(PackSources, ABatchNamesMembersAfterTheirPackAndKeepsThemByTheirTime) {
    TempFolder folder;
    // A time of 1000 seconds after 1970 is older than any target made by the test, so --skip-done
    // must keep them.
    std::vector<TestMember> members = {
        {"ONE.ANS", piece("one", "One", "Ann"), TestMember::FILE_MEMBER, 1000},
        {"SUB/TWO.ANS", piece("two", "Two", "Bo"), TestMember::FILE_MEMBER, 1000},
        {"SUB/DEEP/ONE.ANS", piece("deep", "Deep", "Cy"), TestMember::FILE_MEMBER, 1000}};
    ::mkdir("packs", 0755);
    write_bytes("packs/art.zip", make_test_pack("zip", members));
    ::mkdir("out", 0755);
    // Without --tree two members named ONE.ANS meet in one target.
    BinaryRun flat = run_binary({"--batch", "--to", "png", "--out", "out", "packs/art.zip"});
    EXPECT_EQ(flat.exit_code, 1);
    EXPECT_NE(flat.errors.find("vortanex: packs/art.zip:SUB/DEEP/ONE.ANS: refused: "
                               "packs/art.zip:ONE.ANS has the same target, out/art/ONE.png"),
              std::string::npos)
        << flat.errors;
    // The member that comes first in the pack gets the shared name and the later one is refused,
    // so ONE.png is there once.
    EXPECT_EQ(files_under("out"), (std::vector<std::string>{"art/ONE.png", "art/TWO.png"}));
    EXPECT_NE(flat.errors.find("; --tree avoids it\n"), std::string::npos) << flat.errors;
    // With it each in its own folders, under the pack's own folders mirrored.
    BinaryRun tree =
        run_binary({"--batch", "--to", "png", "--out", "tree", "--tree", "packs/art.zip"});
    EXPECT_EQ(tree.exit_code, 0) << tree.errors;
    EXPECT_EQ(files_under("tree"),
              (std::vector<std::string>{"packs/art/ONE.png", "packs/art/SUB/DEEP/ONE.png",
                                        "packs/art/SUB/TWO.png"}));
    // Beside the pack without --out; --keep-extension names them as files.
    BinaryRun beside = run_binary({"--batch", "--to", "png", "--keep-extension", "packs/art.zip"});
    EXPECT_EQ(beside.exit_code, 1);
    // The targets go into a folder named after the pack, next to it. The two members named ONE.ANS
    // still meet in one target, since --keep-extension alone does not part them, and the exit code
    // is 1 again.
    EXPECT_EQ(files_under("packs/art"), (std::vector<std::string>{"ONE.ANS.png", "TWO.ANS.png"}));
    // The same bytes as the member converted as a file of its own.
    write_bytes("TWO.ANS", members[1].bytes);
    ASSERT_EQ(run_binary({"TWO.ANS", "two.png"}).exit_code, 0);
    EXPECT_EQ(read_bytes("tree/packs/art/SUB/TWO.png"), read_bytes("two.png"));
    // --skip-done keeps the targets newer than the members' time in the pack,
    // and converts those whose member is newer.
    std::vector<std::string> again = {"--batch", "--to",   "png",         "--out",
                                      "tree",    "--tree", "--skip-done", "packs/art.zip"};
    BinaryRun kept = run_binary(again);
    // The summary is cut at the first comma from position 40 on. The comma after "0 refused"
    // stands at 39, so the cut falls behind "0 failed", and what follows is not compared. The
    // position fits counts of one digit.
    EXPECT_EQ(kept.output.substr(0, kept.output.find(",", 40)),
              "3 files: 0 converted, 3 kept, 0 refused, 0 failed");
    // This second lies in the year 2096, later than any target on disk, so SUB/TWO.ANS alone is
    // converted again.
    members[1].time_s = 4000000000;
    write_bytes("packs/art.zip", make_test_pack("zip", members));
    BinaryRun newer = run_binary(again);
    EXPECT_EQ(newer.output.substr(0, newer.output.find(",", 40)),
              "3 files: 1 converted, 2 kept, 0 refused, 0 failed");
}

// The corpus, or the samples where there is none.
std::vector<std::string> corpus_files(std::string& folder) {
    // `folder` is set to the place the names come from; the caller needs it to read the files. It
    // changes to the samples only when the corpus gives no names.
    folder = std::string(VORTANEX_SOURCE_DIR) + "/../shared/corpus/ansi";
    std::vector<std::string> files;
    for (const std::string& name : folder_entries(folder))
        if (name != "SOURCES.md") files.push_back(name);
    if (!files.empty()) return files;
    folder = std::string(VORTANEX_SOURCE_DIR) + "/samples";
    for (const std::string& name : folder_entries(folder))
        if (name.find(".md") == std::string::npos) files.push_back(name);
    return files;
}

// The width of a PNG image, from its header.
uint32_t image_width(const std::string& png) {
    // A PNG has 8 bytes of signature, then the length and the name of its first chunk, 4 bytes
    // each; the width follows at byte 16, highest byte first. The bytes 0, 0, 2 and 128 give 640.
    // Too short a text, as from an image that was not written whole, gives 0.
    if (png.size() < 24) return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(png.data());
    return uint32_t{bytes[16]} << 24 | uint32_t{bytes[17]} << 16 | uint32_t{bytes[18]} << 8 |
           bytes[19];
}

TEST(PackSources, AThumbnailOfItsOwnIsThePngTarget) {
    TempFolder folder;
    write_bytes("ONE.ANS", piece("one", "One", "Ann"));
    BinaryRun run = run_binary({"--thumbnail", "64", "ONE.ANS", "one.png"});
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    // The thumbnail takes the place of the whole image under the target's own name. Without the
    // option the 80 columns give 640 pixels, 8 for each.
    EXPECT_EQ(image_width(read_bytes("one.png")), 64U);
    EXPECT_EQ(run_binary({"ONE.ANS", "whole.png"}).exit_code, 0);
    EXPECT_EQ(image_width(read_bytes("whole.png")), 640U);
}

TEST(PackSources, TheCatalogueOfTheCorpusHoldsWhatInfoJsonSays) {
    TempFolder folder;
    std::string corpus;
    std::vector<std::string> files = corpus_files(corpus);
    ASSERT_FALSE(files.empty());
    // Two packs of the corpus, copied (the corpus is never written).
    ::mkdir("packs", 0755);
    std::vector<TestMember> halves[2];
    // The files are dealt out in turn, so both pack formats get about half of them, whatever their
    // number.
    for (size_t i = 0; i < files.size(); ++i)
        halves[i % 2].push_back({files[i], read_bytes(corpus + "/" + files[i])});
    write_bytes("packs/first.zip", make_test_pack("zip", halves[0]));
    write_bytes("packs/second.7z", make_test_pack("7z", halves[1]));
    ::mkdir("gallery", 0755);
    BinaryRun batch =
        run_binary({"--batch", "--to", "png", "--out", "gallery", "--thumbnail", "160",
                    "--catalogue", "art.sqlite", "packs/first.zip", "packs/second.7z"});
    ASSERT_EQ(batch.exit_code, 0) << batch.errors;
    BinaryRun info = run_binary({"--info", "--json", "packs/first.zip", "packs/second.7z"});
    ASSERT_EQ(info.exit_code, 0) << info.errors;
    std::vector<Fields> rows = read_catalogue("art.sqlite");
    std::vector<std::string> lines = split_lines(info.output);
    // One row and one line are expected for each file, so a member skipped or told twice on either
    // side shows up here.
    ASSERT_EQ(rows.size(), files.size());
    ASSERT_EQ(lines.size(), files.size());
    std::map<std::string, Fields> by_member;
    for (const std::string& line : lines) {
        Fields fields = read_fields(line);
        // The pack belongs in the key, because a name is only unique inside its pack. Both runs
        // get the same pack paths, which makes the keys equal to those built from the rows.
        by_member[fields["pack"] + ":" + fields["name"]] = fields;
    }
    for (const Fields& row : rows) {
        SCOPED_TRACE(row.at("name"));
        // Looking up a key that is missing gives empty fields and no error, so the assertion below
        // has to catch it.
        Fields json = by_member[row.at("pack") + ":" + row.at("name")];
        ASSERT_FALSE(json.empty());
        for (const char* key : {"kind", "size", "width", "height", "title", "author", "group",
                                "date", "font", "flags", "comments", "sha256"})
            EXPECT_EQ(row.at(key), json[key]) << key;
        // SQLite has no type for true and false; the column holds 1 or 0.
        EXPECT_EQ(row.at("sauce"), json["sauce"] == "true" ? "1" : "0");
        // Each target and its thumbnail are there.
        EXPECT_TRUE(file_exists(row.at("target")));
        EXPECT_TRUE(file_exists(row.at("thumbnail")));
        // The ending ".thumb.png" is 10 characters long.
        EXPECT_EQ(row.at("thumbnail").substr(row.at("thumbnail").size() - 10), ".thumb.png");
        EXPECT_EQ(image_width(read_bytes(row.at("thumbnail"))), 160U);
    }
}

// The number of PNG images under a folder.
size_t count_images(const std::string& folder) {
    size_t count = 0;
    for (const std::string& name : files_under(folder))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) ++count;
    return count;
}

TEST(PackSources, AKillMidBatchLeavesTheCatalogueAsTheBatchBeforeLeftIt) {
    TempFolder folder;
    std::string piece_bytes = piece("killed", "Kim", "Killers");
    write_bytes("small.zip",
                make_test_pack("zip", {{"A.ANS", piece_bytes}, {"B.ANS", piece_bytes}}));
    std::vector<TestMember> many;
    // 400 pieces of 200 rows give the batch enough work to be still running when 20 images are
    // there.
    for (int i = 0; i < 400; ++i) {
        std::string tall;
        for (int row = 0; row < 200; ++row)
            tall += "\x1b[1;3" + std::to_string(row % 8) + "mrow " + std::to_string(row) + "\r\n";
        many.push_back({"M" + std::to_string(i) + ".ANS", tall});
    }
    write_bytes("many.zip", make_test_pack("zip", many));
    ::mkdir("out", 0755);
    BinaryRun first = run_binary(
        {"--batch", "--to", "png", "--out", "out", "--catalogue", "art.sqlite", "small.zip"});
    ASSERT_EQ(first.exit_code, 0) << first.errors;
    // These two rows are what the catalogue must still hold after the kill.
    ASSERT_EQ(read_catalogue("art.sqlite").size(), 2U);
    pid_t pid = ::fork();
    if (pid == 0) {
        // The child's streams go to /dev/null to keep its messages out of the test's output. If
        // execl fails, _exit ends the child at once, without running the rest of the test a second
        // time.
        int nothing = ::open("/dev/null", O_RDWR);
        ::dup2(nothing, STDIN_FILENO);
        ::dup2(nothing, STDOUT_FILENO);
        ::dup2(nothing, STDERR_FILENO);
        ::execl(VORTANEX_BINARY, VORTANEX_BINARY, "--batch", "--to", "png", "--jobs", "2", "--out",
                "out", "--catalogue", "art.sqlite", "many.zip", nullptr);
        ::_exit(127);
    }
    bool some = false;
    // Waits until at least 20 images show that the batch is well under way, looking about once a
    // millisecond. After 60,000 looks it gives up, so a batch that never starts cannot hang the
    // test.
    for (int i = 0; i < 60000 && !some; ++i) {
        some = count_images("out/many") >= 20;
        if (!some) ::usleep(1000);
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    // The child is killed and waited for before `some` is checked, so that a failed wait leaves no
    // process behind.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(some);
    // A batch that finished by itself would have written its rows, and the checks below would then
    // prove nothing about a kill.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the batch ended before it was killed";
    // The catalogue is whole, with the rows of the batch before and none of
    // the killed one.
    if (std::system("command -v sqlite3 >/dev/null 2>&1") == 0) {
        // The file is checked by SQLite's own command line tool, where it is installed; the rows
        // below are checked in either case.
        ASSERT_EQ(std::system("sqlite3 art.sqlite 'PRAGMA integrity_check' >check.txt 2>&1"), 0);
        EXPECT_EQ(read_bytes("check.txt"), "ok\n");
    }
    std::vector<Fields> rows = read_catalogue("art.sqlite");
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].at("target"), "out/small/A.png");
    EXPECT_EQ(rows[1].at("target"), "out/small/B.png");
    // The batch again, whole: its rows join them.
    BinaryRun again = run_binary(
        {"--batch", "--to", "png", "--out", "out", "--catalogue", "art.sqlite", "many.zip"});
    EXPECT_EQ(again.exit_code, 0) << again.errors;
    // The 2 rows from before and 400 new ones. The images that the killed batch left in out/many
    // do not stop this run.
    EXPECT_EQ(read_catalogue("art.sqlite").size(), 402U);
}

TEST(PackSources, ACatalogueThatCannotBeOpenedRefusesTheBatchBeforeAnythingIsMade) {
    TempFolder folder;
    write_bytes("good.zip", make_test_pack("zip", {{"FINE.ANS", piece("fine", "Fine", "Ann")}}));
    write_bytes("notes.txt", "my notes, no database\n");
    ::mkdir("folder", 0755);
    // A file that is no database and a folder fail in different ways inside SQLite; both must end
    // the batch before it makes out.
    for (const char* catalogue : {"notes.txt", "folder"}) {
        BinaryRun run = run_binary(
            {"--batch", "--to", "png", "--out", "out", "--catalogue", catalogue, "good.zip"});
        EXPECT_EQ(run.exit_code, 1);
        // rfind with position 0 tests whether the errors begin with this text. The reason after
        // the colon comes from SQLite and is left open.
        EXPECT_EQ(run.errors.rfind(std::string("vortanex: ") + catalogue +
                                       ": the catalogue cannot be opened: ",
                                   0),
                  0U)
            << run.errors;
        EXPECT_FALSE(file_exists("out"));
    }
    EXPECT_EQ(read_bytes("notes.txt"), "my notes, no database\n");
}

TEST(PackSources, CommandLinesOfTheNewOptionsThatAreRefused) {
    // No folder and no files are made for these cases. The errors are compared whole, so the
    // refusal has to come before a source is opened, or the missing a.ans would be named instead.
    // The widths 0 and 4097 lie just outside the range of 1 to 4096.
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"--json", "a.ans"},
         "vortanex: --json: given without --info; vortanex --help tells the forms\n"},
        {{"--info", "a.ans", "b.ans"},
         "vortanex: too many arguments: a wildcard may have matched several files\n"},
        {{"--catalogue", "x.sqlite", "a.ans", "a.png"},
         "vortanex: --catalogue: given without --batch; vortanex --help tells the forms\n"},
        {{"--tree", "a.ans", "a.png"},
         "vortanex: --tree: given without --batch; vortanex --help tells the forms\n"},
        {{"--thumbnail", "0", "a.ans", "a.png"},
         "vortanex: 0: --thumbnail takes a width from 1 to 4096 pixels\n"},
        {{"--thumbnail", "4097", "a.ans", "a.png"},
         "vortanex: 4097: --thumbnail takes a width from 1 to 4096 pixels\n"},
        {{"--thumbnail", "160", "a.ans", "a.txt"},
         "vortanex: a.txt: --thumbnail makes a PNG image; name the TARGET .png or give --to png\n"},
        {{"--thumbnail", "160", "--view", "a.ans"},
         "vortanex: --thumbnail: given without a conversion or --batch; vortanex --help tells "
         "the forms\n"},
    };
    for (const auto& c : cases) {
        BinaryRun run = run_binary(c.arguments);
        EXPECT_EQ(run.exit_code, 1) << c.arguments[0];
        EXPECT_EQ(run.errors, c.message);
    }
}

TEST(PackSources, AnSqliteThatCannotBeLoadedFailsTheCatalogueWithItsPackage) {
    TempFolder folder;
    // The fault is set in this process, so the catalogue is opened by a direct call here and not
    // through the built program.
    fault_seams.unloadable_library = "libsqlite3.so.0";
    std::string reason;
    OpenCatalogue catalogue = open_catalogue("art.sqlite", reason);
    // Cleared before the checks, because the seams are shared by the tests of this process and a
    // later one may need SQLite.
    fault_seams.unloadable_library = nullptr;
    EXPECT_EQ(catalogue, nullptr);
    EXPECT_NE(reason.find("libsqlite3.so.0 cannot be loaded"), std::string::npos) << reason;
    EXPECT_NE(reason.find("install the Debian package libsqlite3-0"), std::string::npos);
    // The library is needed before the file is touched, so the failure leaves no empty catalogue
    // behind.
    EXPECT_FALSE(file_exists("art.sqlite"));
}

} // namespace
