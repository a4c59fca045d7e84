// The habits of a Linux shell at the command line, run on the built program:
// a wildcard, a slip or an old target never cost a file; "-" is standard
// input or output, and where standard output carries the picture it carries
// nothing else; the usage where no terminal shows the help screen; text as
// Linux writes it (LF line ends, UTF-8); program names by their extension;
// image names that no form writes; the size limit in its own words. Each case
// is a command, its exit code, standard output, standard error and the files
// of its folder afterwards.
#include "support/test_machine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef VORTANEX_BINARY
#define VORTANEX_BINARY "vortanex"
#endif

namespace {

using namespace std::string_literals;

// The files of a folder: names and bytes.
using Files = std::map<std::string, std::string>;

// The regular files of a folder and their bytes (links followed).
Files files_of(const std::string& folder) {
    Files files;
    for (const std::string& name : folder_entries(folder)) {
        struct stat info {};
        if (::stat((folder + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode))
            files[name] = read_bytes(folder + "/" + name);
    }
    return files;
}

// One command and all that it leaves.
struct HabitCase {
    const char* what;
    std::vector<std::string> arguments;
    int exit_code;
    std::string output; // standard output, whole
    std::string errors; // standard error, whole
    Files written = {}; // files new or changed afterwards; all others as they were
    std::string input = {};
};

// Runs each case in a fresh folder holding the fixture, and checks all it leaves.
void run_cases(const Files& fixture, const std::vector<HabitCase>& cases) {
    for (const HabitCase& c : cases) {
        TempFolder folder;
        for (const auto& [name, bytes] : fixture)
            write_bytes(folder.file(name), bytes);
        BinaryRun run = run_binary(c.arguments, c.input, folder.path);
        EXPECT_EQ(run.exit_code, c.exit_code) << c.what;
        EXPECT_EQ(run.output, c.output) << c.what;
        EXPECT_EQ(run.errors, c.errors) << c.what;
        Files after = fixture;
        for (const auto& [name, bytes] : c.written)
            after[name] = bytes;
        EXPECT_EQ(files_of(folder.path), after) << c.what;
    }
}

// What the program writes of a source into a target of a name (with more
// arguments after them), found by a run in a folder of its own.
std::string converted(const std::string& source_bytes, const std::string& target,
                      const std::vector<std::string>& more = {},
                      const std::string& source = "source") {
    TempFolder folder;
    write_bytes(folder.file(source), source_bytes);
    std::vector<std::string> arguments{source, target};
    arguments.insert(arguments.end(), more.begin(), more.end());
    EXPECT_EQ(run_binary(arguments, "", folder.path).exit_code, 0) << target;
    return read_bytes(folder.file(target));
}

const std::string PICTURE = "@1F@AB\r\n";
const std::string ART_A = "\x1b[1;31mA\x1b[0m\r\n";
const std::string ART_B = "\x1b[1;32mB\x1b[0m\r\n";
const std::string ART_C = "\x1b[1;33mC\x1b[0m\r\n";
const std::string WILDCARD = "a wildcard may have matched several files\n";

TEST(CommandLineHabits, NothingIsReplacedByMistake) {
    const Files fixture = {{"a.ans", ART_A},
                           {"b.ans", ART_B},
                           {"c.ans", ART_C},
                           {"pic.txt", PICTURE},
                           {"old.txt", "@07@old\r\n"}};
    const std::string picture_text = converted(PICTURE, "out.txt");
    const std::string art_text = converted(ART_A, "b.ans", {"--force"});
    run_cases(fixture,
              {
                  {"four names: too many arguments",
                   {"a.ans", "b.ans", "c.ans", "pic.txt"},
                   1,
                   "",
                   "vortanex: too many arguments: " + WILDCARD},
                  {"three names: the third is no line count",
                   {"a.ans", "b.ans", "c.ans"},
                   1,
                   "",
                   "vortanex: c.ans: LINES is not a number; " + WILDCARD},
                  {"two names: the second holds ANSI art",
                   {"a.ans", "b.ans"},
                   1,
                   "",
                   "vortanex: b.ans: refused: the target holds ANSI art; --force replaces it\n"},
                  {"--force replaces ANSI art",
                   {"a.ans", "b.ans", "--force"},
                   0,
                   "",
                   "",
                   {{"b.ans", art_text}}},
                  {"a target that holds no ANSI art is replaced",
                   {"pic.txt", "old.txt"},
                   0,
                   "",
                   "",
                   {{"old.txt", picture_text}}},
                  {"the same name is refused as before",
                   {"a.ans", "A.ans"},
                   1,
                   "\nVORTANEX refuses to overwrite your original file!\n\n",
                   "vortanex: A.ans: refused: the target is the source itself\n"},
                  {"LINES abc",
                   {"pic.txt", "out.txt", "abc"},
                   1,
                   "",
                   "vortanex: abc: LINES is not a number; " + WILDCARD},
                  {"LINES 10x",
                   {"pic.txt", "out.txt", "10x"},
                   1,
                   "",
                   "vortanex: 10x: LINES is not a number; " + WILDCARD},
                  {"LINES empty",
                   {"pic.txt", "out.txt", ""},
                   1,
                   "",
                   "vortanex: : LINES is not a number; " + WILDCARD},
                  {"LINES with blanks and a sign",
                   {"pic.txt", "out.txt", " +2"},
                   0,
                   "",
                   "",
                   {{"out.txt", picture_text.substr(0, picture_text.size() - 23 * 2)}}},
                  {"--print SOURCE LINES that is a name",
                   {"--print", "a.ans", "b.ans"},
                   1,
                   "",
                   "vortanex: b.ans: LINES is not a number; " + WILDCARD},
                  {"--print with three names",
                   {"--print", "a.ans", "b.ans", "c.ans"},
                   1,
                   "",
                   "vortanex: too many arguments: " + WILDCARD},
              });
}

// The shell's own wildcard in a folder of two, three and four art files.
TEST(CommandLineHabits, AWildcardChangesNoFile) {
    for (int count : {2, 3, 4}) {
        TempFolder folder;
        Files art;
        for (int i = 0; i < count; ++i)
            art[std::string(1, static_cast<char>('a' + i)) + ".ans"] = ART_A;
        for (const auto& [name, bytes] : art)
            write_bytes(folder.file(name), bytes);
        std::string command = "setsid -w " VORTANEX_BINARY " *.ans </dev/null >out.log 2>&1";
        int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << count << " files";
        ::unlink("out.log");
        EXPECT_EQ(files_of(folder.path), art) << count << " files";
    }
}

// Files of the kinds that a slip of the shell meets in an art folder.
const std::string PNG_IMAGE = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s + std::string(20, '\x01');
const std::string BINARY_TEXT = repeat_bytes("A\x07\xDB\x1F", 40);
const std::string XBIN = "XBIN\x1A\x02\x00\x01\x00\x10\x00"s + "A\x07B\x1F";
const std::string ASCII_ART = " /\\_/\\\n( o.o )\n > ^ <\n";

// A real shell's wildcard over two files of a kind changes neither of them
// (two display files or two colour-code texts are converted, the second
// replaced as before); standard error says why.
TEST(CommandLineHabits, AGlobOverTwoFilesOfAKindChangesNoFile) {
    const std::string seems = "refused: the target seems to be ";
    const std::string not_text = ", not colour-code text; --force replaces it\n";
    const struct {
        const char* what;
        const char* glob;
        Files files;
        std::string errors;
        bool converted = false; // the second file is replaced by the first's picture
    } cases[] = {
        {"binary text",
         "*.bin",
         {{"a.bin", BINARY_TEXT}, {"b.bin", BINARY_TEXT + "B\x1F"}},
         "vortanex: b.bin: " + seems + "binary text" + not_text},
        {"XBin",
         "*.xb",
         {{"a.xb", XBIN}, {"b.xb", XBIN}},
         "vortanex: b.xb: " + seems + "XBin" + not_text},
        {"PNG images",
         "*.png",
         {{"a.png", PNG_IMAGE}, {"b.png", PNG_IMAGE + "b"}},
         "vortanex: a.png: refused: the source is a PNG image by its first bytes; sources are "
         "display files (.PVX), colour-code text, ANSI art, binary text (.BIN) and XBin\n"},
        {"plain text",
         "*.txt",
         {{"a.txt", "shopping list\n"}, {"b.txt", "notes\n"}},
         "vortanex: b.txt: " + seems + "plain text or ASCII art" + not_text},
        {"ASCII art",
         "*.asc",
         {{"a.asc", ASCII_ART}, {"b.asc", ASCII_ART + ASCII_ART}},
         "vortanex: b.asc: " + seems + "plain text or ASCII art" + not_text},
        {"ANSI art",
         "*.ans",
         {{"a.ans", ART_A}, {"b.ans", ART_B}},
         "vortanex: b.ans: refused: the target holds ANSI art; --force replaces it\n"},
        {"display files",
         "*.pvx",
         {{"a.pvx", display_file_of("A", 0x1F)}, {"b.pvx", display_file_of("B", 0x4E)}},
         "",
         true},
        {"colour-code texts", "*.txt", {{"a.txt", PICTURE}, {"b.txt", "@07@old\r\n"}}, "", true},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        for (const auto& [name, bytes] : c.files)
            write_bytes(folder.file(name), bytes);
        // Standard error goes to a hidden file, which the wildcard does not match.
        std::string command =
            "setsid -w " VORTANEX_BINARY " " + std::string(c.glob) + " </dev/null 2>.errors";
        int status = std::system(command.c_str());
        std::string errors = read_bytes(folder.file(".errors"));
        ::unlink(".errors");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == (c.converted ? 0 : 1)) << c.what;
        EXPECT_EQ(errors, c.errors) << c.what;
        Files after = c.files;
        if (c.converted) {
            const std::string& first = c.files.begin()->first;
            const std::string& second = std::next(c.files.begin())->first;
            after[second] = converted(c.files.begin()->second, second, {}, first);
        }
        EXPECT_EQ(files_of(folder.path), after) << c.what;
    }
}

// A target is replaced when it is empty or holds what its form writes, or
// what the form of its name writes; any other file is refused, with what it
// seems to be, unless --force.
TEST(CommandLineHabits, ATargetIsReplacedOnlyWhenItHoldsWhatItsFormWrites) {
    const std::string page = converted(PICTURE, "old.html");
    const std::string display = display_file_of("A", 0x1F);
    const std::string text = converted(PICTURE, "out.txt");
    const std::string image = converted(PICTURE, "out.png");
    const struct {
        const char* what;
        std::string target;
        std::string older;
        std::vector<std::string> more; // options after SOURCE TARGET
        std::string seems;             // what the refusal says it is; empty: replaced
        std::string form = "colour-code text";
    } cases[] = {
        {"an empty file", "out.txt", "", {}, ""},
        {"colour-code text", "out.txt", "@07@old\r\n", {}, ""},
        {"colour-code text in lower-case hex after a byte order mark",
         "out.txt",
         "\xEF\xBB\xBF@1f@old\n",
         {},
         ""},
        {"colour-code text that --utf8 wrote",
         "out.txt",
         converted(PICTURE, "u.txt", {"--utf8"}),
         {},
         ""},
        {"a display file, colour-code text", "out.pvx", "@07@old\r\n", {}, "", "a display file"},
        {"a display file", "out.pvx", display, {}, "", "a display file"},
        {"a PNG image", "out.png", image, {}, "", "a PNG image"},
        {"a page of this program's", "out.html", page, {}, "", "an HTML page that vortanex wrote"},
        {"a page that carries its font",
         "out.html",
         converted(PICTURE, "e.html", {"--embed-font"}),
         {},
         "",
         "an HTML page that vortanex wrote"},
        {"--to: what the name's form writes", "out.pvx", display, {"--to", "txt"}, ""},
        {"--force", "out.txt", "notes\n", {"--force"}, ""},
        {"notes that begin with @", "out.txt", "@home: call back\n", {}, "plain text or ASCII art"},
        {"a colour code, then ESC [", "out.txt", "@07@x\x1b[31mred\r\n", {}, "ANSI art"},
        {"a display file under a text's name", "out.txt", display, {}, "a display file"},
        {"colour-code text under an image's name",
         "out.png",
         text,
         {},
         "colour-code text",
         "a PNG image"},
        {"a JPEG under a PNG's name",
         "out.png",
         "\xFF\xD8\xFF\xE0\0\x10JFIF",
         {},
         "a JPEG image",
         "a PNG image"},
        {"another program's page",
         "out.html",
         "<!DOCTYPE html>\n<html><body>hi</body></html>\n",
         {},
         "an HTML page",
         "an HTML page that vortanex wrote"},
        {"notes under a display file's name",
         "out.pvx",
         "notes\n",
         {},
         "plain text or ASCII art",
         "a display file"},
        {"--to: neither form's bytes", "out.pvx", image, {"--to", "txt"}, "a PNG image"},
        {"XBin", "out.txt", XBIN, {}, "XBin"},
        {"binary text by its name", "out.bin", BINARY_TEXT, {}, "binary text"},
        {"bytes that are no text", "out.dat", "\x01\x02\x03\0\x04", {}, "binary data"},
        {"a ZIP archive", "out.txt", "PK\x03\x04\x14\0\0\0", {}, "a ZIP archive"},
        {"a gzip archive", "out.txt", "\x1F\x8B\x08\0", {}, "a gzip archive"},
        {"a PDF document",
         "out.html",
         "%PDF-1.7\n",
         {},
         "a PDF document",
         "an HTML page that vortanex wrote"},
        {"an SVG image", "out.txt", "<?xml version=\"1.0\"?>\n<svg></svg>\n", {}, "an SVG image"},
        {"an XML document", "out.txt", "<?xml version=\"1.0\"?>\n<a/>\n", {}, "an XML document"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        write_bytes(folder.file("pic.txt"), PICTURE);
        write_bytes(folder.file(c.target), c.older);
        std::vector<std::string> arguments = {"pic.txt", c.target};
        arguments.insert(arguments.end(), c.more.begin(), c.more.end());
        BinaryRun run = run_binary(arguments, "", folder.path);
        if (c.seems.empty()) {
            EXPECT_EQ(run.exit_code, 0) << c.what << ": " << run.errors;
            EXPECT_TRUE(read_bytes(folder.file(c.target)) ==
                        converted(PICTURE, c.target, c.more, "pic.txt"))
                << c.what << ": the target holds the picture";
            continue;
        }
        std::string reason = c.seems == "ANSI art"
                                 ? "refused: the target holds ANSI art"
                                 : "refused: the target seems to be " + c.seems + ", not " + c.form;
        EXPECT_EQ(run.exit_code, 1) << c.what;
        EXPECT_EQ(run.output, "") << c.what;
        EXPECT_EQ(run.errors, "vortanex: " + c.target + ": " + reason + "; --force replaces it\n")
            << c.what;
        EXPECT_EQ(read_bytes(folder.file(c.target)), c.older) << c.what;
    }
}

// A source that is an image, a sound, an archive or a document by its first
// bytes is refused as such, whatever its name and however it comes, in every
// mode that reads a source, unless --from names its kind; nothing is written.
TEST(CommandLineHabits, ASourceThatIsAnImageOrAnArchiveIsRefusedAsSuch) {
    const std::string tail = " by its first bytes; sources are display files (.PVX), colour-code "
                             "text, ANSI art, binary text (.BIN) and XBin\n";
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::string source; // the bytes of "in", or of standard input for "-"
        std::string errors;
    } cases[] = {
        {"a PNG",
         {"in.png", "out.pvx"},
         PNG_IMAGE,
         "vortanex: in.png: refused: the source is a PNG image" + tail},
        {"a GIF named as ANSI art",
         {"in.ans", "out.png"},
         "GIF89a\x01\0\x01\0",
         "vortanex: in.ans: refused: the source is a GIF image" + tail},
        {"a PDF named as binary text",
         {"in.bin", "out.png"},
         "%PDF-1.4\n%\xE2\xE3\n",
         "vortanex: in.bin: refused: the source is a PDF document" + tail},
        {"a ZIP archive too long for a text",
         {"in.txt", "out.txt"},
         "PK\x03\x04" + std::string(70000, '\0'),
         "vortanex: in.txt: refused: the source is a ZIP archive" + tail},
        {"a JPEG on standard input",
         {"-", "out.txt"},
         "\xFF\xD8\xFF\xE0\0\x10JFIF\0",
         "vortanex: -: refused: the source is a JPEG image" + tail},
        {"print mode",
         {"--print", "in.dat"},
         "\x1F\x8B\x08\0\0\0",
         "vortanex: in.dat: refused: the source is a gzip archive" + tail},
        {"show mode",
         {"in.tif", "/c"},
         "II*\0\x08\0\0\0"s,
         "vortanex: in.tif: refused: the source is a TIFF image" + tail},
        {"a batch",
         {"--batch", "--to", "png", "in.gif"},
         "GIF87a\x01\0\x01\0",
         "vortanex: in.gif: refused: the source is a GIF image" + tail +
             "1 file: 0 converted, 0 kept, 1 refused, 0 failed"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        std::string input;
        const std::string& first = c.arguments[c.arguments[0] == "--print" ? 1 : 0];
        for (const std::string& name : c.arguments)
            if (name.rfind("in.", 0) == 0) write_bytes(folder.file(name), c.source);
        if (first == "-") input = c.source;
        BinaryRun run = run_binary(c.arguments, input, folder.path);
        EXPECT_EQ(run.exit_code, 1) << c.what;
        // A batch's summary goes to standard output, its lines to standard error.
        std::string said = run.errors + run.output.substr(0, run.output.rfind(','));
        EXPECT_EQ(said, c.errors) << c.what;
        std::vector<std::string> left = folder_entries(folder.path);
        EXPECT_EQ(left.size(), first == "-" ? 0u : 1u) << c.what << ": nothing is written";
    }
    // --from names the kind: the bytes are read as that kind all the same.
    EXPECT_FALSE(converted(PNG_IMAGE, "out.txt", {"--from", "ans"}, "in.png").empty());
}

TEST(CommandLineHabits, StandardInputAndOutput) {
    const std::string display = display_file_of("A", 0x1F);
    const Files fixture = {{"pic.txt", PICTURE}, {"pic.pvx", display}};
    const std::string picture_text = converted(PICTURE, "out.txt");
    const std::string picture_display = converted(PICTURE, "out.pvx");
    const std::string display_text = converted(display, "out.txt", {}, "source.pvx");
    const std::string needs_to = "vortanex: -: standard output as TARGET needs --to FORM, one of ";
    std::string forms = run_binary({"pic.txt", "-"}).errors;
    ASSERT_EQ(forms.rfind(needs_to, 0), 0u) << forms;
    forms = forms.substr(needs_to.size()); // "png, pvx or txt\n", and html once it is a form
    std::string printed;
    {
        TempFolder folder;
        write_bytes(folder.file("pic.txt"), PICTURE);
        printed = run_binary({"--print", "pic.txt"}, "", folder.path).output;
    }
    run_cases(
        fixture,
        {
            {"- as source", {"-", "out.txt"}, 0, "", "", {{"out.txt", picture_text}}, PICTURE},
            {"- as source holding a display file",
             {"-", "out.txt"},
             0,
             "",
             "",
             {{"out.txt", display_text}},
             display},
            {"/dev/stdin, a pipe, as source",
             {"/dev/stdin", "out.pvx"},
             0,
             "",
             "",
             {{"out.pvx", picture_display}},
             PICTURE},
            {"- as target with --to", {"pic.txt", "-", "--to", "txt"}, 0, picture_text, ""},
            {"- as target with --to=", {"pic.txt", "-", "--to=pvx"}, 0, picture_display, ""},
            {"- to -", {"--to", "pvx", "-", "-"}, 0, picture_display, "", {}, PICTURE},
            {"--print -", {"--print", "-"}, 0, printed, "", {}, PICTURE},
            {"- as target without --to", {"pic.txt", "-"}, 1, "", needs_to + forms},
            {"--to overrides the name",
             {"pic.txt", "out.png", "--to", "txt"},
             0,
             "",
             "",
             {{"out.png", picture_text}}},
            {"--to takes its form in any letter case",
             {"pic.txt", "-", "--to", "PVX"},
             0,
             picture_display,
             ""},
            {"--to=Txt",
             {"pic.txt", "out.png", "--to=Txt"},
             0,
             "",
             "",
             {{"out.png", picture_text}}},
            {"--to a form that does not exist",
             {"pic.txt", "out.txt", "--to", "gif"},
             1,
             "",
             "vortanex: gif: unknown form for --to; the forms are " + forms},
            {"--to without its value",
             {"pic.txt", "out.txt", "--to"},
             1,
             "",
             "vortanex: --to: needs a value; vortanex --help tells the forms\n"},
            {"--to without a conversion",
             {"pic.txt", "/c", "--to", "png"},
             1,
             "",
             "vortanex: --to: given without a conversion TARGET; vortanex --help tells the "
             "forms\n"},
            {"a missing source to standard output",
             {"missing.txt", "-", "--to", "txt"},
             1,
             "",
             "\nVORTANEX was unable to open the input file!\n"
             "vortanex: missing.txt: No such file or directory\n"},
            {"standard input too long",
             {"-", "out.txt"},
             1,
             "\nVORTANEX reports your file is too large!\n",
             "vortanex: -: too large: a text source is at most 65,534 bytes\n",
             {},
             "@" + std::string(70000, 'x')},
        });
}

// A picture piped into a PNG on standard output gives the image that the
// file gives.
TEST(CommandLineHabits, APipedPictureGivesTheSameImageAsItsFile) {
    std::string art = "\x1b[1;44;33m\xdb\xdb ART \xdb\xdb\x1b[0m\r\n\x1b[5;31mblink\x1b[0m\r\n";
    std::string image = converted(art, "a.png");
    ASSERT_EQ(image.substr(1, 3), "PNG");
    BinaryRun run = run_binary({"-", "--to", "png", "-"}, art);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output, image);
    EXPECT_EQ(converted(art, "a.dat", {"--to", "png"}), image) << "--to with a named target";
}

// A picture that standard output does not take whole is a failure, with the cause.
TEST(CommandLineHabits, AFailedWriteToStandardOutputEndsWithItsCause) {
    TempFolder folder;
    write_bytes(folder.file("pic.txt"), PICTURE);
    std::string command =
        "setsid -w " VORTANEX_BINARY " pic.txt - --to txt </dev/null >/dev/full 2>errors.txt";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(read_bytes(folder.file("errors.txt")),
              "vortanex: standard output: No space left on device\n");
}

// Whatever a run has to say on standard output (the usage, the version, a
// SAUCE record, a batch's summary) is checked: lost on a full disk, or with
// no standard output at all, the run fails with the cause.
TEST(CommandLineHabits, EveryAnswerThatStandardOutputLosesFailsTheRun) {
    TempFolder folder;
    write_bytes(folder.file("pic.txt"), PICTURE);
    const struct {
        const char* redirection;
        const char* reason;
    } outputs[] = {
        {">/dev/full", "No space left on device"},
        {">&-", "Bad file descriptor"},
    };
    for (const char* run : {"--help", "--version", "--info pic.txt", "--batch --to png pic.txt"}) {
        for (const auto& output : outputs) {
            std::string command = "setsid -w " VORTANEX_BINARY " " + std::string(run) +
                                  " </dev/null " + output.redirection + " 2>errors.txt";
            int status = std::system(command.c_str());
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1)
                << run << " " << output.redirection << ": " << status;
            EXPECT_EQ(read_bytes(folder.file("errors.txt")),
                      "vortanex: standard output: " + std::string(output.reason) + "\n")
                << run << " " << output.redirection;
        }
    }
}

// The bytes of a picture file are not written to a terminal, which they
// would garble or drive: the target "-" is refused there.
TEST(CommandLineHabits, NoPictureFileIsWrittenToATerminal) {
    TempFolder folder;
    write_bytes(folder.file("pic.txt"), PICTURE);
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    std::string terminal = ::ptsname(master);
    int errors[2];
    ASSERT_EQ(::pipe(errors), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid(); // standard output is a terminal, but none is the controlling one
        int output = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
        int input = ::open("/dev/null", O_RDONLY);
        if (output < 0 || input < 0) ::_exit(126);
        ::dup2(output, STDOUT_FILENO);
        ::dup2(input, STDIN_FILENO);
        ::dup2(errors[1], STDERR_FILENO);
        ::execl(VORTANEX_BINARY, VORTANEX_BINARY, "pic.txt", "-", "--to", "png",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(errors[1]);
    std::string said;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = ::read(errors[0], chunk, sizeof chunk)) > 0)
        said.append(chunk, static_cast<size_t>(got));
    ::close(errors[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    std::string shown;
    while ((got = ::read(master, chunk, sizeof chunk)) > 0)
        shown.append(chunk, static_cast<size_t>(got));
    ::close(master);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(said,
              "vortanex: -: standard output is a terminal; --print shows the picture there\n");
    EXPECT_EQ(shown, "");
}

// Where standard output carries the picture, every message goes to
// standard error, before the line that names the file and why.
TEST(CommandLineHabits, StandardOutputCarriesOnlyThePicture) {
    const Files fixture = {{"pic.txt", PICTURE}, {"bad.pvx", "not a display file"}};
    run_cases(fixture,
              {
                  {"--print of a missing file",
                   {"--print", "nosuch.ans"},
                   1,
                   "",
                   "\nVORTANEX was unable to open the input file!\n"
                   "vortanex: nosuch.ans: No such file or directory\n"},
                  {"--print of a display file that is none",
                   {"--print", "bad.pvx"},
                   1,
                   "",
                   "\n This is NOT a valid Pelvaro v1.0 display file!\n"
                   "vortanex: bad.pvx: not a display file: it does not begin with the display "
                   "header\n"},
                  {"a forbidden name to standard output",
                   {"game.exe", "-", "--to", "txt"},
                   1,
                   "",
                   "\nVORTANEX refuses to use, create, or mess with \"GAME.EXE\"!\n"
                   "vortanex: game.exe: refused: the name of a program, library, overlay or "
                   "archive\n"},
                  {"SCREEN to standard output",
                   {"SCREEN", "-", "--to", "txt", "2"},
                   0,
                   "@07@\r\n\r\n",
                   ""},
              });
}

// A SAUCE record of 128 bytes for ANSI art, with a font name.
std::string sauce_with_font(const std::string& font) {
    std::string record = "SAUCE00" + std::string(75, ' ') + "20240101" + std::string(4, '\0');
    record += std::string("\x01\x01\x50\x00\x19\x00", 6) + std::string(6, '\0');
    return record + font + std::string(22 - font.size(), '\0');
}

// A colour-code or ANSI text as Linux writes it: lines ended by LF alone,
// UTF-8. Each text draws the screen that the text beside it draws, which is
// written as the PC wrote it: CP437, lines ended by CR LF.
TEST(CommandLineHabits, TextAsLinuxWritesIt) {
    const struct {
        const char* what;
        std::string text;
        std::string as_pc_text;
        std::vector<std::string> options = {};
    } cases[] = {
        {"LF line ends", "@1F@AB\nCD\n@4E@E\n", "@1F@AB\r\nCD\r\n@4E@E\r\n"},
        {"LF and CR LF mixed", "@1F@AB\r\nCD\nE\n", "@1F@AB\r\nCD\r\nE\r\n"},
        {"a final LF loses only itself", "@1F@ABC\n", "@1F@ABC\r\n"},
        {"no line end at the end: the last two bytes are not drawn", "@1F@ABC", "@1F@A\r\n"},
        {"UTF-8 box drawing", "@1F@┌─┐\n@1F@│░▒▓█│\n",
         "@1F@\xda\xc4\xbf\r\n@1F@\xb3\xb0\xb1\xb2\xdb\xb3\r\n"},
        {"UTF-8 ending in a multi-byte character", "@1F@A┌┐", "@1F@A\r\n"},
        {"UTF-8 accents and arrows", "@1F@éü→↑\n", "@1F@\x82\x81\x1a\x18\r\n"},
        {"UTF-8 with no CP437 glyph", "@1F@€✓A\n", "@1F@??A\r\n"},
        {"UTF-8 with a byte order mark", "\xef\xbb\xbf@1F@┌\n", "@1F@\xda\r\n"},
        {"UTF-8 ANSI text", "\x1b[1;31m┌─┐é\n", "\x1b[1;31m\xda\xc4\xbf\x82\r\n"},
        {"UTF-8 ANSI text: glyphs the console would act on", "\x1b[1;31m•←◘A\n",
         "\x1b[1;31m???A\r\n"},
        {"CP437 that is not UTF-8 stays CP437", "@1F@\xda\xc4\xbf\r\n", "@1F@\xda\xc4\xbf\r\n"},
        {"ASCII stays as it is", "@1F@plain\r\n", "@1F@plain\r\n"},
        {"two CP437 glyphs that happen to be UTF-8 stay CP437", "@1F@\xc4\xb3\r\n",
         "@1F@\xc4\xb3\r\n"},
        {"--utf8 reads them as UTF-8", "@1F@\xc4\xb3\r\n", "@1F@?\r\n", {"--utf8"}},
        {"--cp437 keeps UTF-8 as its bytes", "@1F@┌\r\n", "@1F@\xe2\x94\x8c\r\n", {"--cp437"}},
        {"--utf8 reads broken UTF-8 too", "@1F@\xda\x41\r\n", "@1F@?A\r\n", {"--utf8"}},
        {"a SAUCE record means CP437", "\x1b[1;31m┌─┐\r\n\x1a" + sauce_with_font("IBM VGA"),
         "\x1b[1;31m\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90\r\n"},
        {"one with no font too", "\x1b[1;31m┌─┐\r\n\x1a" + sauce_with_font(""),
         "\x1b[1;31m\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90\r\n"},
        {"and the font of code page 437", "\x1b[1;31m┌─┐\r\n\x1a" + sauce_with_font("IBM VGA 437"),
         "\x1b[1;31m\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90\r\n"},
        {"a font of another code page leaves it to the text",
         "\x1b[1;31m┌─┐\r\n\x1a" + sauce_with_font("IBM VGA 850"), "\x1b[1;31m\xda\xc4\xbf\r\n"},
        {"so does an Amiga's", "\x1b[1;31m┌─┐\r\n\x1a" + sauce_with_font("Amiga Topaz 1"),
         "\x1b[1;31m\xda\xc4\xbf\r\n"},
        {"--utf8 over a SAUCE record",
         "\x1b[1;31m┌─┐\r\n\x1a" + sauce_with_font("IBM VGA"),
         "\x1b[1;31m\xda\xc4\xbf\r\n",
         {"--utf8"}},
        {"--utf8: an overlong ESC is no ESC", "A\xc0\x9b[31mRED\n", "A??[31mRED\r\n", {"--utf8"}},
        {"--utf8: a surrogate, past U+10FFFF, cut short: a ? a byte",
         "@1F@\xed\xa0\x80\xf4\x90\x80\x80\xe2\x94"
         "A\n",
         "@1F@?????????A\r\n",
         {"--utf8"}},
    };
    // The screens drawn are compared as display files: --utf8 also writes
    // colour-code text in UTF-8.
    for (const auto& c : cases) {
        std::string written = converted(c.text, "out.pvx", c.options);
        EXPECT_EQ(written, converted(c.as_pc_text, "out.pvx", {"--cp437"})) << c.what;
    }
}

// --cp437 and --utf8 together read CP437 art and write colour-code text in
// UTF-8, in one step; --utf8 alone reads the art as UTF-8 too.
TEST(CommandLineHabits, Cp437ArtIntoUtf8ColourCodeText) {
    const std::string art =
        "\x1b[1;33m\xc9\xcd\xbb\xc4\xb3\r\n"; // ╔═╗─│, the last two UTF-8 by chance
    std::string screen = converted(art, "screen.pvx", {"--cp437"});
    std::string utf8 = converted(screen, "out.txt", {"--utf8"}, "screen.pvx");
    EXPECT_EQ(utf8.substr(0, 19), "@0E@╔═╗─│");
    EXPECT_EQ(converted(art, "out.txt", {"--cp437", "--utf8"}), utf8);
    EXPECT_EQ(converted(art, "out.txt", {"--utf8", "--cp437"}), utf8) << "in either order";
    EXPECT_NE(converted(art, "out.txt", {"--utf8"}), utf8) << "--utf8 alone reads UTF-8";
    EXPECT_EQ(converted(art, "out.txt", {"--cp437"}).substr(0, 9), "@0E@\xc9\xcd\xbb\xc4\xb3");
}

// --utf8 writes a colour-code target in UTF-8 with LF line ends; without it
// the target is CP437 with CR LF.
TEST(CommandLineHabits, AColourCodeTargetInUtf8) {
    const std::string box = display_file_of("\xC9\xCD\xBB" + std::string(1997, ' '), 0x0F);
    EXPECT_EQ(converted(box, "out.txt", {}, "box.pvx").substr(0, 9), "@0F@\xC9\xCD\xBB\r\n");
    std::string utf8 = converted(box, "out.txt", {"--utf8"}, "box.pvx");
    EXPECT_EQ(utf8.substr(0, 14), "@0F@╔═╗\n");
    EXPECT_EQ(utf8.find('\r'), std::string::npos);
    EXPECT_EQ(converted(utf8, "again.pvx"), box) << "it reads back as the same screen";
}

// Every file of the ANSI art corpus, all of it CP437, converts as it does
// with --cp437.
TEST(CommandLineHabits, TheCorpusIsReadAsCp437) {
    std::string corpus = std::string(VORTANEX_SOURCE_DIR) + "/../shared/corpus/ansi";
    std::vector<std::string> files = folder_entries(corpus);
    if (files.empty()) GTEST_SKIP() << "no corpus";
    for (const std::string& name : files) {
        if (name == "SOURCES.md" || name.find(".bin") != std::string::npos) continue;
        std::string art = read_bytes(corpus + "/" + name);
        EXPECT_EQ(converted(art, "out.pvx"), converted(art, "out.pvx", {"--cp437"})) << name;
    }
}

// A program, library or archive is known by an extension of the name's last
// part; a folder or a word that merely holds the letters is no such name.
TEST(CommandLineHabits, ProgramNamesAreKnownByTheirExtension) {
    TempFolder folder;
    const std::string picture_text = converted(PICTURE, "out.txt");
    ::mkdir(folder.file("www.example.com").c_str(), 0755);
    write_bytes(folder.file("www.example.com/art.ans"), PICTURE);
    write_bytes(folder.file("my.comics.ans"), PICTURE);
    for (const char* source : {"my.comics.ans", "www.example.com/art.ans"}) {
        BinaryRun run = run_binary({source, "out.txt"}, "", folder.path);
        EXPECT_EQ(run.exit_code, 0) << source;
        EXPECT_EQ(run.output + run.errors, "") << source;
        EXPECT_EQ(read_bytes(folder.file("out.txt")), picture_text) << source;
    }
    BinaryRun run = run_binary({"my.comics.ans", "setup.exe.txt"}, "", folder.path);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.output, "\nVORTANEX refuses to use, create, or mess with \"SETUP.EXE.TXT\"!\n");
    EXPECT_FALSE(file_exists(folder.file("setup.exe.txt")));
}

TEST(CommandLineHabits, ImageAndDocumentNamesThatNoFormWrites) {
    const Files fixture = {{"pic.txt", PICTURE}};
    const std::string targets =
        "; targets are display files (.PVX), PNG, HTML, or colour-code text\n";
    std::vector<HabitCase> cases;
    const struct {
        const char* name;
        const char* kind;
    } names[] = {{"out.jpg", "JPEG"}, {"OUT.JPEG", "JPEG"}, {"out.gif", "GIF"},
                 {"out.bmp", "BMP"},  {"out.webp", "WebP"}, {"out.svg", "SVG"},
                 {"out.pdf", "PDF"},  {"out.tiff", "TIFF"}};
    for (const auto& n : names)
        cases.push_back(
            {n.name,
             {"pic.txt", n.name},
             1,
             "",
             std::string("vortanex: ") + n.name + ": cannot write " + n.kind + targets});
    cases.push_back({"--to txt writes the name as asked",
                     {"pic.txt", "out.jpg", "--to", "txt"},
                     0,
                     "",
                     "",
                     {{"out.jpg", converted(PICTURE, "out.txt")}}});
    run_cases(fixture, cases);
}

// The longest text source is 65,534 bytes, and the refusals say so.
TEST(CommandLineHabits, TheSizeLimitInItsOwnWords) {
    const std::string reason = ": too large: a text source is at most 65,534 bytes\n";
    const Files fixture = {{"65534.txt", "@" + std::string(65533, 'x')},
                           {"65535.txt", "@" + std::string(65534, 'x')},
                           {"65536.txt", "@" + std::string(65535, 'x')}};
    run_cases(fixture, {
                           {"65,534 bytes",
                            {"65534.txt", "out.pvx"},
                            0,
                            "",
                            "",
                            {{"out.pvx", converted(fixture.at("65534.txt"), "out.pvx")}}},
                           {"65,535 bytes",
                            {"65535.txt", "out.pvx"},
                            1,
                            "\nVORTANEX was unable to allocate memory!\n",
                            "vortanex: 65535.txt" + reason},
                           {"65,536 bytes",
                            {"65536.txt", "out.pvx"},
                            1,
                            "\nVORTANEX reports your file is too large!\n",
                            "vortanex: 65536.txt" + reason},
                       });
}

} // namespace
