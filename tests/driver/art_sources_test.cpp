// PCBoard, ArtWorx, iCE Draw and TundraDraw through the real program: the
// two readings of the same bytes (PCBoard and colour-code text), what each
// form holds of a picture in colours of 24 bits, a lying file refused with
// its reason, and --info telling their SAUCE records.
#include "support/art_files.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace art_files;

// A SAUCE record of character art (data type 1) of a file type, titled.
std::string character_sauce(uint8_t file_type, const std::string& title) {
    std::string record = "SAUCE00" + title + std::string(35 - title.size(), ' ');
    record += std::string(40, ' ') + "20250101" + std::string(4, '\0');
    record += {'\x01', static_cast<char>(file_type)};
    record += {'\x50', '\0'};
    return "\x1a" + record + std::string(128 - record.size(), '\0');
}

// The first line that --print gives of a file.
std::string printed_row(const TempFolder& folder, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "--print");
    BinaryRun run = run_binary(arguments, "", folder.path);
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    return run.output.substr(0, run.output.find('\n'));
}

// A file is PCBoard by its name or by @X and two hex digits, and colour-code
// text otherwise: the same bytes read both ways.
TEST(PcBoardSource, TheSameBytesReadAsPcBoardOrAsColourCodeText) {
    TempFolder folder;
    const std::string with_x = "@1F@Hi @X4Eyou\r\n";
    const std::string without_x = "@1F@Hi you\r\n";
    write_bytes(folder.file("codes.txt"), with_x);
    write_bytes(folder.file("plain.txt"), without_x);
    write_bytes(folder.file("plain.pcb"), without_x);
    const std::string pcboard_with_x = "\x1b[0;37;40m@1F@Hi \x1b[0;93;41myou\x1b[0m";
    const std::string colour_code_with_x = "\x1b[0;97;44mHi @X4Eyou\x1b[0m";
    // By content: @X4E makes it PCBoard; --from txt reads it as colour-code text.
    EXPECT_EQ(printed_row(folder, {"codes.txt"}), pcboard_with_x);
    EXPECT_EQ(printed_row(folder, {"--from", "txt", "codes.txt"}), colour_code_with_x);
    // Without @X it is colour-code text, unless its name or --from says PCBoard.
    EXPECT_EQ(printed_row(folder, {"plain.txt"}), "\x1b[0;97;44mHi you\x1b[0m");
    EXPECT_EQ(printed_row(folder, {"plain.pcb"}), "\x1b[0;37;40m@1F@Hi you\x1b[0m");
    EXPECT_EQ(printed_row(folder, {"--from", "pcb", "plain.txt"}),
              "\x1b[0;37;40m@1F@Hi you\x1b[0m");
}

TEST(TundraDrawSource, ImagesPagesAndPrintShowItsColoursTheDisplayFileTheNearest) {
    TempFolder folder;
    write_bytes(folder.file("art.tnd"),
                tundra_header() +
                    tundra_both('A', tundra_colour(255, 128, 0), tundra_colour(0, 64, 128)));
    EXPECT_EQ(printed_row(folder, {"art.tnd"}), "\x1b[0;38;2;255;128;0;48;2;0;64;128mA\x1b[0m");
    BinaryRun run = run_binary({"art.tnd", "art.html"}, "", folder.path);
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_NE(read_bytes(folder.file("art.html"))
                  .find("style=\"color: #ff8000; background-color: #004080;\">A</span>"),
              std::string::npos);
    // The display file: orange's nearest is brown (6), the blue's blue (1).
    run = run_binary({"art.tnd", "art.pvx"}, "", folder.path);
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    run = run_binary({"--print", "art.pvx"}, "", folder.path);
    EXPECT_EQ(run.output.substr(0, run.output.find('\n')), "\x1b[0;33;44mA\x1b[0m");
}

// Each kind's message names its kind; the reason on standard error says why.
TEST(ArtSources, ALyingFileIsRefusedWithItsKindsMessageItsReasonAndNoTarget) {
    TempFolder folder;
    const struct {
        const char* name;
        std::string bytes;
        std::string reason;
        const char* message;
    } cases[] = {
        {"art.idf", icedraw(icedraw_header(0, 0, 79, 0), icedraw_run(200, 'x', 7)),
         "the image holds more cells than the header's 80 x 1 (x2 79, y2 0)",
         "\nVORTANEX cannot draw this iCE Draw file!\n"},
        {"art.adf", artworx("ab", 3), "version 3: ArtWorx files are version 1",
         "\nVORTANEX cannot draw this ArtWorx file!\n"},
        {"art.tnd", tundra_header() + tundra_move(0, 99),
         "a move to column 99, row 0 at byte 9: the canvas has columns 0 to 79",
         "\nVORTANEX cannot draw this TundraDraw file!\n"},
    };
    for (const auto& c : cases) {
        write_bytes(folder.file(c.name), c.bytes);
        BinaryRun run = run_binary({c.name, "out.png"}, "", folder.path);
        EXPECT_EQ(run.exit_code, 1) << c.name;
        EXPECT_EQ(run.output, c.message) << c.name;
        EXPECT_NE(run.errors.find(std::string(c.name) + ": " + c.reason + "\n"), std::string::npos)
            << run.errors;
        EXPECT_FALSE(file_exists(folder.file("out.png"))) << c.name;
    }
}

TEST(InfoMode, TheNewKindsTellTheirSauceRecords) {
    TempFolder folder;
    const struct {
        const char* name;
        std::string bytes;
        const char* type;
    } cases[] = {
        {"art.pcb", "@X1FHi\r\n" + character_sauce(4, "Board"), "file type: 4 (PCBoard)"},
        {"art.tnd", tundra_header() + "Hi" + character_sauce(8, "Tundra"),
         "file type: 8 (TundraDraw)"},
        {"art.adf", artworx(std::string(160, 'x')) + character_sauce(0, "Worx"), "data type: 1"},
        {"art.idf", icedraw(icedraw_header(0, 0, 79, 0), "ab") + character_sauce(0, "Ice"),
         "data type: 1"},
    };
    for (const auto& c : cases) {
        write_bytes(folder.file(c.name), c.bytes);
        BinaryRun run = run_binary({"--info", c.name}, "", folder.path);
        EXPECT_EQ(run.exit_code, 0) << c.name;
        EXPECT_EQ(run.output.substr(0, 7), "title: ") << run.output;
        EXPECT_NE(run.output.find(c.type), std::string::npos) << run.output;
    }
}

} // namespace
