// Each kind of source through each way in: a named file, standard input as
// "-" and as /dev/stdin (a pipe, or a file the shell redirected), a FIFO,
// --from over a name that tells another kind, show mode and the viewer. Every
// way gives the picture that the named file gives.
#include "driver/show_mode.h"
#include "driver/sources.h"
#include "support/art_files.h"
#include "support/memory_terminal.h"
#include "support/terminal_model.h"
#include "support/test_machine.h"
#include "support/xbin_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A SAUCE record of a data type and file type, after the end-of-file byte.
std::string sauce_of(uint8_t data_type, uint8_t file_type) {
    std::string record = "SAUCE00" + std::string(35 + 20 + 20, ' ') + "20240101";
    record += std::string(4, '\0'); // the file size, which nothing trusts
    record.push_back(static_cast<char>(data_type));
    record.push_back(static_cast<char>(file_type));
    record += std::string(128 - record.size(), '\0');
    return "\x1a" + record;
}

// The cells of a picture of `columns` x `rows`: its rows' text in colours
// that change along each row.
std::string picture_cells(const std::string& text, size_t columns, size_t rows) {
    std::string cells;
    for (size_t cell = 0; cell < columns * rows; ++cell) {
        cells.push_back(text[cell % text.size()]);
        cells.push_back(static_cast<char>(0x10 + cell % 0x60));
    }
    return cells;
}

// A PCBoard text of rows in colours that change from row to row.
std::string pcboard_rows(size_t rows) {
    std::string text;
    for (size_t row = 0; row < rows; ++row) {
        char code[8];
        std::snprintf(code, sizeof code, "@X%02zX", 0x10 + row);
        text += code + std::string("PCBoard row ") + std::to_string(row + 1) + "\r\n";
    }
    return text;
}

// One kind of source: its bytes, the name that tells it, the --from that a
// pipe needs when its bytes do not tell it, and a name that tells another kind.
struct Kind {
    const char* what;
    std::string bytes;
    const char* name;
    const char* piped_from; // "": the bytes tell the kind
    const char* from;       // the kind as --from names it
    const char* other_name; // a name that asks for another kind
};

const Kind KINDS[] = {
    {"display file", display_file_of("A display file", 0x1E), "pic.pvx", "", "pvx", "pic.txt"},
    {"colour-code text", "@1F@Colour code\r\n@4E@second row\r\n@07@", "pic.txt", "", "txt",
     "pic.bin"},
    {"ANSI text", "\x1b[1;33;44mANSI\x1b[0m text\r\n\x1b[31mred\x1b[0m\r\n", "pic.ans", "", "ans",
     "pic.bin"},
    {"binary text", picture_cells("Binary text ", 160, 30), "pic.bin", "bin", "bin", "pic.pvx"},
    {"binary text with a SAUCE record of binary text",
     picture_cells("Binary 80 ", 80, 30) + sauce_of(5, 40), "pic.bin", "", "bin", "pic.pvx"},
    {"XBin", xbin_file::header(40, 30, 0, 0) + picture_cells("XBin ", 40, 30), "pic.xb", "", "xb",
     "pic.pvx"},
    {"PCBoard", pcboard_rows(30), "pic.pcb", "", "pcb", "pic.bin"},
    {"ArtWorx", art_files::artworx(picture_cells("ArtWorx ", 80, 30)), "pic.adf", "adf", "adf",
     "pic.pvx"},
    {"iCE Draw",
     art_files::icedraw(art_files::icedraw_header(0, 0, 79, 39),
                        art_files::icedraw_run(100, '\xb1', '\x1e') +
                            picture_cells("iCE Draw ", 70, 33)),
     "pic.idf", "", "idf", "pic.bin"},
    {"TundraDraw",
     art_files::tundra_header() + art_files::tundra_foreground('T', 255, 128, 0) + "undra" +
         art_files::tundra_move(29, 70) + art_files::tundra_background('!', 0, 64, 128),
     "pic.tnd", "", "tnd", "pic.bin"},
};

void PrintTo(const Kind& kind, std::ostream* out) {
    *out << kind.what;
}

// Runs a body with standard input on a file descriptor (which it takes).
template <typename Body> auto with_standard_input(int input, Body body) {
    int saved = ::dup(STDIN_FILENO);
    ::dup2(input, STDIN_FILENO);
    ::close(input);
    auto result = body();
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    return result;
}

// A pipe that holds the bytes and has ended: its end to read.
int pipe_holding(const std::string& bytes) {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    EXPECT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(ends[1]);
    return ends[0];
}

// The arguments of a run: --from KIND when there is one, then the rest.
std::vector<std::string> with_from(const char* from, std::vector<std::string> arguments) {
    if (*from != '\0') arguments.insert(arguments.begin(), {"--from", from});
    return arguments;
}

// Converts a source into a PNG image on a fresh machine; gives the image.
std::string converted(const std::vector<std::string>& arguments) {
    prepare_test_machine();
    EXPECT_EQ(run_program(arguments), 0);
    EXPECT_EQ(test_run.error_output, "");
    std::string image = read_bytes("out.png");
    ::unlink("out.png");
    return image;
}

class SourceWays : public ::testing::TestWithParam<Kind> {
  protected:
    TempFolder folder;
};

TEST_P(SourceWays, EveryWayInGivesThePictureOfTheNamedFile) {
    const Kind& kind = GetParam();
    write_bytes(kind.name, kind.bytes);
    std::string image = converted({kind.name, "out.png"});
    ASSERT_EQ(image.substr(1, 3), "PNG");

    for (const char* input : {"-", "/dev/stdin"}) {
        SCOPED_TRACE(input);
        std::vector<std::string> piped = with_from(kind.piped_from, {input, "out.png"});
        EXPECT_EQ(with_standard_input(pipe_holding(kind.bytes), [&] { return converted(piped); }),
                  image)
            << "a pipe";
        EXPECT_EQ(
            with_standard_input(::open(kind.name, O_RDONLY), [&] { return converted(piped); }),
            image)
            << "the file, redirected";
    }

    ASSERT_EQ(::mkfifo("pic.fifo", 0600), 0);
    std::thread writer([&] {
        int fifo = ::open("pic.fifo", O_WRONLY);
        ASSERT_GE(fifo, 0);
        EXPECT_EQ(::write(fifo, kind.bytes.data(), kind.bytes.size()),
                  static_cast<ssize_t>(kind.bytes.size()));
        ::close(fifo);
    });
    EXPECT_EQ(converted(with_from(kind.piped_from, {"pic.fifo", "out.png"})), image) << "a FIFO";
    writer.join();

    write_bytes(kind.other_name, kind.bytes);
    EXPECT_EQ(converted({"--from", kind.from, kind.other_name, "out.png"}), image)
        << "--from over a name that asks for another kind";
}

// The screen that show mode leaves at the key, of a file open on a handle
// (with --from KIND when it is given).
std::string shown_screen(int handle, const char* from = "") {
    CommandLine line;
    if (*from != '\0') line.source_form = from;
    EXPECT_THROW(show_file(handle, true, line), ProcessExit);
    return std::string(reinterpret_cast<const char*>(screen_buffer()), 2 * screen_cells());
}

TEST_P(SourceWays, ShowModeShowsStandardInputAsItsFile) {
    const Kind& kind = GetParam();
    // Show mode tells a display file by its header, whatever its name.
    write_bytes(kind.name, kind.bytes);
    prepare_test_machine();
    std::string screen = shown_screen(open_source(kind.name));
    prepare_test_machine();
    EXPECT_EQ(with_standard_input(pipe_holding(kind.bytes),
                                  [&] { return shown_screen(open_source("-"), kind.piped_from); }),
              screen);
}

// What the viewer showed of a file above its status row; its exit code is
// `code`, and standard error's lines stay in the machine.
std::vector<ModelCell> viewed(const std::vector<std::string>& arguments, int code = 0) {
    prepare_test_machine();
    machine.stand_ins.read_key = nullptr; // keys come from the terminal
    MemoryTerminal terminal;
    terminal.keys = "q";
    open_memory_terminal(terminal);
    EXPECT_EQ(run_program(arguments), code);
    TerminalModel model(25, 80);
    model.feed(memory_terminal.output);
    std::string errors = test_run.error_output;
    prepare_test_machine(); // lets go of the memory terminal
    test_run.error_output = errors;
    // The status row is the bottom row, or the row below a shorter drawing.
    int status = 24;
    while (status > 0 && model.text_row(status, true).empty())
        --status;
    return std::vector<ModelCell>(model.alternate.begin(), model.alternate.begin() + status * 80);
}

TEST_P(SourceWays, TheViewerShowsStandardInputAsItsFile) {
    const Kind& kind = GetParam();
    write_bytes(kind.name, kind.bytes);
    std::vector<ModelCell> shown = viewed({"--view", kind.name});
    std::vector<std::string> piped = with_from(kind.piped_from, {"--view", "-"});
    EXPECT_EQ(with_standard_input(pipe_holding(kind.bytes), [&] { return viewed(piped); }), shown);
    write_bytes(kind.other_name, kind.bytes);
    EXPECT_EQ(viewed({"--view", "--from", kind.from, kind.other_name}), shown)
        << "--from over a name that asks for another kind";
}

INSTANTIATE_TEST_SUITE_P(EachKind, SourceWays, ::testing::ValuesIn(KINDS));

// Without --from, bytes that tell nothing are a text, and a name tells its
// kind: the picture differs from the kind's.
TEST(SourceWays, WithoutFromAPipeOfBinaryTextIsAText) {
    TempFolder folder;
    const Kind& binary = KINDS[3];
    write_bytes(binary.name, binary.bytes);
    std::string image = converted({binary.name, "out.png"});
    EXPECT_NE(with_standard_input(pipe_holding(binary.bytes),
                                  [] {
                                      return converted({"-", "out.png"});
                                  }),
              image);
}

// A named regular file is a display file by its name in a conversion, not by
// its bytes; standard input has no name and is one by its bytes.
TEST(SourceWays, ADisplayFileByItsHeaderOnlyWithoutANameOfItsOwn) {
    TempFolder folder;
    const Kind& display = KINDS[0];
    write_bytes(display.name, display.bytes);
    write_bytes("pic.dat", display.bytes);
    std::string image = converted({display.name, "out.png"});
    EXPECT_NE(converted({"pic.dat", "out.png"}), image) << "a name that tells no display file";
    EXPECT_EQ(with_standard_input(::open("pic.dat", O_RDONLY),
                                  [] {
                                      return converted({"/dev/stdin", "out.png"});
                                  }),
              image);
}

// A fault of a source has one reason in every mode: the viewer skips a text
// too long for an image's text with a conversion's words.
TEST(SourceWays, TheViewerAndAConversionGiveOneReason) {
    TempFolder folder;
    write_bytes("longer.txt", std::string(4 * 1024 * 1024 + 2, 'x'));
    const std::string line =
        "vortanex: longer.txt: too large: a text source is at most 4,194,304 bytes\n";
    prepare_test_machine();
    EXPECT_EQ(run_program({"longer.txt", "out.png"}), 1);
    EXPECT_EQ(test_run.error_output, line);
    viewed({"--view", "longer.txt"}, 1);
    EXPECT_EQ(test_run.error_output, line);
}

// A batch tells its sources' kinds as a conversion does, --from too.
TEST(SourceWays, ABatchTakesFrom) {
    TempFolder folder;
    const Kind& binary = KINDS[3];
    write_bytes("pic.bin", binary.bytes);
    write_bytes("art.dat", binary.bytes);
    BinaryRun run =
        run_binary({"--batch", "--to", "png", "--from", "bin", "art.dat"}, "", folder.path);
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(read_bytes(folder.file("art.png")), converted({"pic.bin", "out.png"}));
}

TEST(SourceWays, AnUnknownKindForFromIsRefused) {
    BinaryRun run = run_binary({"--from", "gif", "pic.txt", "out.png"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.errors,
              "vortanex: gif: unknown kind for --from; the kinds are pvx, pcb, txt, ans, bin, xb, "
              "adf, idf or tnd\n");
}

} // namespace
