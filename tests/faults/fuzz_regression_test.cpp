// Every input that ever broke a fuzz target, replayed through the target's own
// checks: each kept file under fuzz/regressions/TARGET must now pass.
#include "../../fuzz/fuzz_runs.h"
#include "support/test_machine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The kept inputs of one target, by file name.
std::vector<std::string> kept_inputs(const std::string& target) {
    std::string folder = std::string(VORTANEX_SOURCE_DIR) + "/fuzz/regressions/" + target;
    std::vector<std::string> paths;
    for (const std::string& name : folder_entries(folder))
        if (name[0] != '.') paths.push_back(folder + "/" + name);
    return paths;
}

// Replays the kept inputs of a target through its run function.
void replay(const std::string& target, std::string (*run)(const uint8_t*, size_t)) {
    for (const std::string& path : kept_inputs(target)) {
        TempFolder folder; // the whole runs work in the current folder
        std::string input = read_bytes(path);
        EXPECT_EQ(run(reinterpret_cast<const uint8_t*>(input.data()), input.size()), "") << path;
    }
}

TEST(FuzzRegressions, DisplayRecords) {
    replay("display_records", fuzz::run_display_records);
}
TEST(FuzzRegressions, ColorText) {
    replay("color_text", fuzz::run_color_text);
}
TEST(FuzzRegressions, AnsiConsole) {
    replay("ansi_console", fuzz::run_ansi_console);
}
TEST(FuzzRegressions, ShowRun) {
    replay("show_run", fuzz::run_show);
}
TEST(FuzzRegressions, ConversionRun) {
    replay("conversion_run", fuzz::run_conversion_case);
}
TEST(FuzzRegressions, BinaryText) {
    replay("binary_text", fuzz::run_binary_text);
}
TEST(FuzzRegressions, XBin) {
    replay("xbin", fuzz::run_xbin);
}

} // namespace
