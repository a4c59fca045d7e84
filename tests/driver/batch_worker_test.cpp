// A batch's worker on the machine in the test: a file whose target the batch
// found missing when it read the folder, where a file has come under the
// target's name since, is converted with every look at what is there now.
#include "driver/batch_worker.h"
#include "driver/linux_options.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace {

// What a batch's command line reads, for its worker.
CommandLine read_batch_line(std::vector<std::string> arguments) {
    static std::vector<std::string> kept; // the command line points into its words
    kept = std::move(arguments);
    kept.insert(kept.begin(), "vortanex");
    static std::vector<char*> words;
    words.clear();
    for (std::string& word : kept)
        words.push_back(word.data());
    return read_command_line(static_cast<int>(words.size()), words.data());
}

// The bytes of a display file that the single-file form writes of a source.
std::string display_file_of_source(const std::string& source) {
    prepare_test_machine();
    EXPECT_EQ(run_program({source, "expected.pvx"}), 0);
    std::string bytes = read_bytes("expected.pvx");
    ::unlink("expected.pvx");
    return bytes;
}

TEST(BatchWorker, ATargetThatCameAfterTheFolderWasReadGetsEveryLook) {
    const struct {
        const char* what;
        const char* older; // the file that came under the target's name; null: none
        const char* link;  // or the link that came
        std::vector<std::string> options;
        BatchOutcome outcome;
        const char* line_holds; // what its line says
        bool replaced;
    } cases[] = {
        {"none came", nullptr, nullptr, {}, BatchOutcome::CONVERTED, "", true},
        {"ANSI art", "\x1b[31mart", nullptr, {}, BatchOutcome::REFUSED, "holds ANSI art", false},
        {"a display file", "display", nullptr, {}, BatchOutcome::CONVERTED, "", true},
        {"a newer target, --skip-done",
         "display",
         nullptr,
         {"--skip-done"},
         BatchOutcome::KEPT,
         "",
         false},
        {"a link to no file",
         nullptr,
         "nowhere.pvx",
         {},
         BatchOutcome::REFUSED,
         "a link that points to no file",
         false},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        write_bytes(folder.file("art.txt"), "@1F@picture\r\n");
        ASSERT_EQ(::utimes("art.txt", nullptr), 0);
        std::string expected = display_file_of_source("art.txt");
        ::usleep(10000); // a target newer than its source
        // "display": an older display file, of the picture's header and blanks.
        std::string older = c.older == nullptr ? ""
                            : std::string(c.older) == "display"
                                ? expected.substr(0, 10) + repeat_bytes(" \x07", 2000)
                                : c.older;
        if (c.older != nullptr) write_bytes(folder.file("art.pvx"), older);
        if (c.link != nullptr) {
            ASSERT_EQ(::symlink(c.link, "art.pvx"), 0);
        }
        std::vector<std::string> arguments = {"--batch", "--to", "pvx"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back("art.txt");
        CommandLine line = read_batch_line(arguments);
        prepare_test_machine();
        std::string lines;
        std::string source = "art.txt";
        std::string target = "art.pvx";
        BatchConversion file;
        file.source = &source;
        file.target = &target;
        file.target_missing = true;
        BatchOutcome outcome = convert_batch_file(BatchSettings{&line, true}, file, lines);
        EXPECT_EQ(outcome, c.outcome) << c.what << ": " << lines;
        EXPECT_NE(lines.find(c.line_holds), std::string::npos) << c.what << ": " << lines;
        if (c.replaced)
            EXPECT_TRUE(read_bytes("art.pvx") == expected) << c.what << ": not the new picture";
        else if (c.older != nullptr)
            EXPECT_TRUE(read_bytes("art.pvx") == older) << c.what << ": not kept";
        else
            EXPECT_EQ(folder_entries(), (std::vector<std::string>{"art.pvx", "art.txt"}))
                << c.what << ": nothing made where the link points";
    }
}

} // namespace
