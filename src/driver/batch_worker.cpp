// A batch's worker: each source converted by the single-file form's own
// path (start-up checks, guards, drawing, the target written whole), run
// inside the worker with its end caught, so that the worker goes on to the
// next file with what became of this one.
#include "driver/batch_worker.h"

#include "driver/saved_screen.h"
#include "driver/startup.h"
#include "platform/platform.h"
#include "platform/workers.h"

#include <chrono>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The most bytes of one file's lines that a worker sends back.
constexpr size_t MOST_LINES_BYTES = 16384;
// How often a worker sends back the results it has, at most, within a chunk.
constexpr auto RESULTS_EVERY = std::chrono::milliseconds(100);

// Appends a number of four bytes to a message.
void put_number(std::string& message, uint32_t value) {
    message.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Appends a text with its length before it.
void put_text(std::string& message, const std::string& text) {
    put_number(message, static_cast<uint32_t>(text.size()));
    message += text;
}

// Takes a number of four bytes from a message; false when it has no more.
bool take_number(const std::string& message, size_t& at, uint32_t& value) {
    if (message.size() - at < sizeof value) return false;
    std::memcpy(&value, message.data() + at, sizeof value);
    at += sizeof value;
    return true;
}

// Takes a text that has its length before it.
bool take_text(const std::string& message, size_t& at, std::string& text) {
    uint32_t length = 0;
    if (!take_number(message, at, length) || message.size() - at < length) return false;
    text.assign(message, at, length);
    at += length;
    return true;
}

// Whether a target is newer than its source: a regular file whose last change
// came after the source's.
bool target_is_done(const std::string& source, const std::string& target) {
    struct stat source_info {};
    struct stat target_info {};
    if (::stat(source.c_str(), &source_info) != 0 || ::stat(target.c_str(), &target_info) != 0)
        return false;
    if (!S_ISREG(target_info.st_mode)) return false;
    const timespec& made = target_info.st_mtim;
    const timespec& changed = source_info.st_mtim;
    return made.tv_sec > changed.tv_sec ||
           (made.tv_sec == changed.tv_sec && made.tv_nsec > changed.tv_nsec);
}

// Whether one of a file's lines refuses it: a line that names its source or
// its target and gives a refusal as its reason.
bool lines_refuse(const std::string& lines, const std::string& source, const std::string& target) {
    for (const std::string& name : {source, target}) {
        std::string start = failure_line(name.c_str(), "");
        start.pop_back(); // its line end
        for (size_t at = lines.find(start); at != std::string::npos; at = lines.find(start, at + 1))
            if ((at == 0 || lines[at - 1] == '\n') && is_refusal(lines.substr(at + start.size())))
                return true;
    }
    return false;
}

// Adds a file's result to those a worker sends back.
void add_result(std::string& results, uint32_t index, BatchOutcome outcome, std::string& lines) {
    if (lines.size() > MOST_LINES_BYTES) {
        lines.resize(MOST_LINES_BYTES - 1);
        lines.push_back('\n');
    }
    put_number(results, index);
    put_number(results, static_cast<uint32_t>(outcome));
    put_text(results, lines);
}

// Runs the program on a command line (the context) as a run of its own.
void run_one_conversion(void* context) {
    run_command_line(*static_cast<const CommandLine*>(context));
}

} // namespace

void add_batch_job(std::string& chunk, uint32_t index, const BatchFile& file) {
    put_number(chunk, index);
    put_text(chunk, file.source);
    put_text(chunk, file.target);
}

bool read_batch_result(const std::string& message, size_t& at, BatchResult& result) {
    uint32_t outcome = 0;
    if (!take_number(message, at, result.index) || !take_number(message, at, outcome) ||
        !take_text(message, at, result.lines))
        return false;
    result.outcome = static_cast<BatchOutcome>(outcome);
    return true;
}

BatchOutcome convert_batch_file(const CommandLine& batch, const std::string& source,
                                const std::string& target, std::string& lines) {
    lines.clear();
    if (batch.skip_done && target_is_done(source, target)) return BatchOutcome::KEPT;
    start_kept_run();
    // The batch removed what killed runs left in its folders before it began.
    sweep_part_folders_on_create(false);
    // A FIFO or a device could keep the worker waiting for ever.
    open_regular_sources_only(true);
    forget_saved_screen();
    // Refused before anything is touched, as the command line refuses it.
    std::string refusal = refuse_replaced_target(batch, source.c_str(), target.c_str());
    if (!refusal.empty()) {
        lines = failure_line(target.c_str(), refusal.c_str());
        return BatchOutcome::REFUSED;
    }
    // Start-up upper-cases the names in place.
    std::vector<char> source_name(source.begin(), source.end());
    std::vector<char> target_name(target.begin(), target.end());
    source_name.push_back('\0');
    target_name.push_back('\0');
    CommandLine one = batch;
    one.batch = false;
    one.arguments = {batch.arguments[0], source_name.data(), target_name.data()};
    one.help_as_usage = true;
    int code = run_until_exit(run_one_conversion, &one);
    lines = kept_error_lines();
    if (code == 0) return BatchOutcome::CONVERTED;
    return lines_refuse(lines, source, target) ? BatchOutcome::REFUSED : BatchOutcome::FAILED;
}

int work_on_batch(int channel, const void* context) {
    const auto& batch = *static_cast<const CommandLine*>(context);
    keep_part_folders(true);
    std::string unread;
    std::string chunk;
    std::string results;
    BatchFile file;
    std::string lines;
    auto sent = Clock::now();
    bool going = true;
    while (going) {
        while (going && !take_message(unread, chunk))
            going = read_channel(channel, unread);
        size_t at = 0;
        uint32_t index = 0;
        while (going && take_number(chunk, at, index) && take_text(chunk, at, file.source) &&
               take_text(chunk, at, file.target)) {
            set_worker_mark(mark_converting(index));
            BatchOutcome outcome = convert_batch_file(batch, file.source, file.target, lines);
            set_worker_mark(mark_converted(index));
            add_result(results, index, outcome, lines);
            // Results go back a chunk at a time, or as often as the status
            // line is drawn, so that the batch is not woken for each file.
            bool chunk_done = at == chunk.size();
            if (chunk_done || Clock::now() - sent >= RESULTS_EVERY) {
                going = send_message(channel, results);
                results.clear();
                sent = Clock::now();
            }
        }
        chunk.clear();
    }
    keep_part_folders(false);
    return 0;
}
