// A batch's worker: each source converted by the single-file form's own
// conversion (the refusals its names get, the drawing, the target written
// whole), each on the machine made afresh, its failure a value that gives
// what became of the file and its lines for standard error.
#include "driver/batch_worker.h"

#include "driver/conversion_mode.h"
#include "driver/file_guards.h"
#include "driver/run_ends.h"
#include "driver/saved_screen.h"
#include "platform/platform.h"
#include "platform/workers.h"

#include <chrono>
#include <cstring>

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

// Why a file's names alone refuse its conversion, as start-up refuses them:
// a forbidden name (the source's, then the target's), a target that is the
// source. Both names are upper-cased.
Failure refuse_by_names(const char* source, const char* target) {
    for (const char* name : {source, target})
        if (names_forbidden_file(name))
            return make_failure(FailureKind::FORBIDDEN_NAME, name, FORBIDDEN_NAME_REASON);
    if (target_overwrites_source(source, target))
        return make_failure(FailureKind::TARGET_IS_SOURCE, target, TARGET_IS_SOURCE_REASON);
    return Failure{};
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

} // namespace

void add_batch_job(std::string& chunk, uint32_t index, const BatchFile& file) {
    put_number(chunk, index);
    put_text(chunk, file.source);
    put_text(chunk, file.target);
    put_number(chunk, file.target_missing ? 1 : 0);
}

bool read_batch_result(const std::string& message, size_t& at, BatchResult& result) {
    uint32_t outcome = 0;
    if (!take_number(message, at, result.index) || !take_number(message, at, outcome) ||
        !take_text(message, at, result.lines))
        return false;
    result.outcome = static_cast<BatchOutcome>(outcome);
    return true;
}

namespace {

// Converts a file with its target's name looked up once (believed missing:
// not looked up at all).
BatchOutcome convert_looked_up(const BatchSettings& settings, const std::string& source,
                               const std::string& target, std::string& lines) {
    const CommandLine& line = *settings.line;
    if (line.skip_done && target_changed_after(target.c_str(), source.c_str()))
        return BatchOutcome::KEPT;
    start_kept_run();
    // The batch removed what killed runs left in its folders before it began.
    sweep_part_folders_on_create(false);
    // A FIFO or a device could keep the worker waiting for ever.
    open_regular_sources_only(true);
    forget_saved_screen();
    // Refused before anything is touched, as the command line refuses it.
    std::string refusal = refuse_replaced_target(line, source.c_str(), target.c_str());
    if (!refusal.empty()) {
        lines = failure_line(target.c_str(), refusal.c_str());
        return BatchOutcome::REFUSED;
    }
    // Files are opened under the spelling typed; tests and messages see upper case.
    remember_typed_name(source.c_str());
    remember_typed_name(target.c_str());
    std::string upper_source = source;
    std::string upper_target = target;
    upper_case_in_place(upper_source.data());
    upper_case_in_place(upper_target.data());
    Failure failure = refuse_by_names(upper_source.c_str(), upper_target.c_str());
    if (failure.kind == FailureKind::TARGET_IS_SOURCE) {
        // The target as typed: both names upper-cased are one.
        report_typed_failure(target.c_str(), failure.reason.c_str());
    } else if (failure) {
        report_failure(failure.name.c_str(), failure.reason.c_str());
    } else {
        Conversion conversion;
        conversion.source = upper_source.c_str();
        conversion.target = upper_target.c_str();
        conversion.line = &line;
        conversion.colour_display = settings.colour_display;
        failure = convert_source(conversion);
        if (failure) tell_failure(failure);
    }
    end_kept_run();
    lines = kept_error_lines();
    if (!failure) return BatchOutcome::CONVERTED;
    return failure.refused ? BatchOutcome::REFUSED : BatchOutcome::FAILED;
}

} // namespace

BatchOutcome convert_batch_file(const BatchSettings& settings, const std::string& source,
                                const std::string& target, bool target_missing,
                                std::string& lines) {
    lines.clear();
    hold_target_lookup(target.c_str(), target_missing);
    BatchOutcome outcome = convert_looked_up(settings, source, target, lines);
    bool taken = target_missing && target_name_was_taken();
    drop_target_lookup();
    // A file came under the target's name since the batch began: converted
    // again with every look at the file that is there now.
    if (taken) return convert_batch_file(settings, source, target, false, lines);
    return outcome;
}

int work_on_batch(int channel, const void* context) {
    const auto& settings = *static_cast<const BatchSettings*>(context);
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
        uint32_t missing = 0;
        while (going && take_number(chunk, at, index) && take_text(chunk, at, file.source) &&
               take_text(chunk, at, file.target) && take_number(chunk, at, missing)) {
            set_worker_mark(mark_converting(index));
            BatchOutcome outcome =
                convert_batch_file(settings, file.source, file.target, missing != 0, lines);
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
