// A batch's worker: each source converted by the single-file form's own
// conversion (the refusals its names get, the drawing, the target written
// whole), each on the machine made afresh, its failure a value that gives
// what became of the file and its lines for standard error.
#include "driver/batch_worker.h"

#include "driver/conversion_mode.h"
#include "driver/file_guards.h"
#include "driver/message_fields.h"
#include "driver/pack_sources.h"
#include "driver/run_ends.h"
#include "driver/saved_screen.h"
#include "files/files.h"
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

} // namespace

bool target_is_newer(const std::string& target, int64_t time_s, long time_ns) {
    struct stat target_info {};
    if (::stat(target.c_str(), &target_info) != 0 || !S_ISREG(target_info.st_mode)) return false;
    const timespec& made = target_info.st_mtim;
    return made.tv_sec > time_s || (made.tv_sec == time_s && made.tv_nsec > time_ns);
}

namespace {

// Whether a target is newer than its source file (the target as its look
// found it, when it was looked up).
bool target_is_done(const std::string& source, const std::string& target) {
    return target_changed_after(target.c_str(), source.c_str());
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

// Adds a file's result to those a worker sends back, with its facts when
// there are any.
void add_result(std::string& results, uint32_t index, BatchOutcome outcome, std::string& lines,
                const SourceFacts* facts = nullptr) {
    if (lines.size() > MOST_LINES_BYTES) {
        lines.resize(MOST_LINES_BYTES - 1);
        lines.push_back('\n');
    }
    put_number(results, index);
    put_number(results, static_cast<uint32_t>(outcome));
    put_text(results, lines);
    put_number(results, static_cast<uint32_t>(facts != nullptr ? 1 : 0));
    if (facts != nullptr) put_source_facts(results, *facts);
}

// One job of a chunk: the file's place in the batch and its names.
struct BatchJob {
    uint32_t index = 0;
    BatchFile file;
};

// Takes the next job of a chunk from `at` on; false when it holds no more.
bool take_job(const std::string& chunk, size_t& at, BatchJob& job) {
    uint32_t member = 0;
    uint32_t has_time = 0;
    std::string time_s;
    std::string time_ns;
    uint32_t missing = 0;
    if (!take_number(chunk, at, job.index) || !take_text(chunk, at, job.file.source) ||
        !take_text(chunk, at, job.file.target) || !take_text(chunk, at, job.file.pack) ||
        !take_text(chunk, at, job.file.member) || !take_number(chunk, at, member) ||
        !take_number(chunk, at, has_time) || !take_text(chunk, at, time_s) ||
        !take_text(chunk, at, time_ns) || !take_number(chunk, at, missing))
        return false;
    job.file.target_missing = missing != 0;
    job.file.member_number = member;
    job.file.has_time = has_time != 0;
    job.file.time_s = std::stoll(time_s);
    job.file.time_ns = std::stol(time_ns);
    return true;
}

} // namespace

void add_batch_job(std::string& chunk, uint32_t index, const BatchFile& file) {
    put_number(chunk, index);
    put_text(chunk, file.source);
    put_text(chunk, file.target);
    put_text(chunk, file.pack);
    put_text(chunk, file.member);
    put_number(chunk, file.member_number);
    put_number(chunk, static_cast<uint32_t>(file.has_time ? 1 : 0));
    put_text(chunk, std::to_string(file.time_s));
    put_text(chunk, std::to_string(file.time_ns));
    put_number(chunk, static_cast<uint32_t>(file.target_missing ? 1 : 0));
}

bool read_batch_result(const std::string& message, size_t& at, BatchResult& result) {
    uint32_t outcome = 0;
    uint32_t has_facts = 0;
    if (!take_number(message, at, result.index) || !take_number(message, at, outcome) ||
        !take_text(message, at, result.lines) || !take_number(message, at, has_facts))
        return false;
    result.outcome = static_cast<BatchOutcome>(outcome);
    result.has_facts = has_facts != 0;
    return !result.has_facts || take_source_facts(message, at, result.facts);
}

namespace {

// Converts a file with its target's name looked up once (believed missing:
// not looked up at all).
BatchOutcome convert_looked_up(const BatchSettings& settings, const BatchConversion& file,
                               std::string& lines) {
    const CommandLine& line = *settings.line;
    const std::string& source = *file.source;
    const std::string& target = *file.target;
    lines.clear();
    bool thumbnail_done = file.thumbnail.empty() || target_is_done(source, file.thumbnail);
    if (line.skip_done && file.member == nullptr && target_is_done(source, target) &&
        thumbnail_done)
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
    // A member's name is the pack's: no forbidden name, never its own target.
    Failure failure = file.member != nullptr
                          ? refuse_by_names(upper_target.c_str(), upper_target.c_str())
                          : refuse_by_names(upper_source.c_str(), upper_target.c_str());
    if (failure.kind == FailureKind::TARGET_IS_SOURCE && file.member != nullptr)
        failure = Failure{};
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
        conversion.read = file.member;
        std::string upper_thumbnail = file.thumbnail;
        upper_case_in_place(upper_thumbnail.data());
        remember_typed_name(file.thumbnail.c_str());
        if (!file.thumbnail.empty()) conversion.thumbnail = upper_thumbnail.c_str();
        conversion.facts = file.facts;
        failure = convert_source(conversion);
        if (failure) tell_failure(failure);
    }
    end_kept_run();
    lines = kept_error_lines();
    if (!failure) return BatchOutcome::CONVERTED;
    return failure.refused ? BatchOutcome::REFUSED : BatchOutcome::FAILED;
}

} // namespace

BatchOutcome convert_batch_file(const BatchSettings& settings, const BatchConversion& file,
                                std::string& lines) {
    // A member read from its pack already is never converted twice: its
    // target is looked up.
    bool missing = file.target_missing && file.member == nullptr;
    hold_target_lookup(file.target->c_str(), missing);
    BatchOutcome outcome = convert_looked_up(settings, file, lines);
    bool taken = file.member == nullptr && target_name_was_taken();
    drop_target_lookup();
    // A file came under the target's name since the batch read the folder,
    // or since the look: converted again with every look at the file that is
    // there now.
    if (!taken) return outcome;
    BatchConversion again = file;
    again.target_missing = false;
    return convert_batch_file(settings, again, lines);
}

namespace {

// What a worker is doing: its batch's settings, its channel, the results it
// has not sent yet and when it sent them last.
struct WorkerState {
    const BatchSettings* settings = nullptr;
    int channel = -1;
    std::string results;
    Clock::time_point sent;
    bool going = true;
};

// Converts one file (of its own, or a member read from its pack) and adds its
// result; the results go back a chunk at a time, or as often as the status
// line is drawn, so that the batch is not woken for each file.
void convert_job(WorkerState& state, const BatchJob& job, SourceRead* member, bool chunk_done) {
    const CommandLine& line = *state.settings->line;
    set_worker_mark(mark_converting(job.index));
    BatchConversion conversion;
    conversion.source = &job.file.source;
    conversion.target = &job.file.target;
    if (line.thumbnail != nullptr) conversion.thumbnail = name_thumbnail_target(job.file.target);
    conversion.member = member;
    conversion.target_missing = job.file.target_missing;
    SourceFacts facts;
    if (line.catalogue != nullptr) conversion.facts = &facts;
    std::string lines;
    BatchOutcome outcome = convert_batch_file(*state.settings, conversion, lines);
    set_worker_mark(mark_converted(job.index));
    bool with_facts = line.catalogue != nullptr && outcome == BatchOutcome::CONVERTED;
    facts.name = job.file.pack.empty() ? job.file.source : job.file.member;
    facts.pack = job.file.pack;
    facts.target = job.file.target;
    add_result(state.results, job.index, outcome, lines, with_facts ? &facts : nullptr);
    if (chunk_done || Clock::now() - state.sent >= RESULTS_EVERY) {
        state.going = send_message(state.channel, state.results);
        state.results.clear();
        state.sent = Clock::now();
    }
}

// Ends a job without converting it: kept, or failed with a reason.
void end_job(WorkerState& state, const BatchJob& job, BatchOutcome outcome,
             const std::string& reason, bool chunk_done) {
    set_worker_mark(mark_converting(job.index));
    std::string lines = reason.empty() ? "" : failure_line(job.file.source.c_str(), reason.c_str());
    set_worker_mark(mark_converted(job.index));
    add_result(state.results, job.index, outcome, lines);
    if (chunk_done) {
        state.going = send_message(state.channel, state.results);
        state.results.clear();
        state.sent = Clock::now();
    }
}

// Whether a member's target (and its thumbnail) is newer than the member.
bool member_is_done(const CommandLine& line, const BatchFile& file) {
    if (!line.skip_done || !file.has_time) return false;
    if (!target_is_newer(file.target, file.time_s, file.time_ns)) return false;
    return line.thumbnail == nullptr ||
           target_is_newer(name_thumbnail_target(file.target), file.time_s, file.time_ns);
}

// Converts the jobs [first, end) of a chunk, members of one pack, in one walk
// through the pack; a member the walk did not come to fails with the pack's
// reason, or as missing.
void convert_pack_jobs(WorkerState& state, const std::vector<BatchJob>& jobs, size_t first,
                       size_t end) {
    const CommandLine& line = *state.settings->line;
    const char* pack = jobs[first].file.pack.c_str();
    std::vector<bool> done(end - first, false);
    size_t next = first; // the job the walk looks for
    auto done_job = [&](size_t i, BatchOutcome outcome, const std::string& reason) {
        done[i - first] = true;
        end_job(state, jobs[i], outcome, reason, i + 1 == end);
    };
    // The members asked for, in the pack's order; those done already kept
    // before their bytes are read.
    auto wanted = [&](const PackEntry& entry) {
        while (next < end && jobs[next].file.member_number < entry.number)
            ++next;
        if (next == end || jobs[next].file.member_number != entry.number) return false;
        if (!member_is_done(line, jobs[next].file)) return true;
        done_job(next++, BatchOutcome::KEPT, "");
        return false;
    };
    PackTally tally;
    SourceRules rules = choose_conversion_rules(line, state.settings->colour_display);
    Failure failure = walk_pack(
        pack, rules, wanted,
        [&](const PackEntry& /*entry*/, SourceRead& read, Failure& read_failure) {
            size_t i = next++;
            done[i - first] = true;
            if (read_failure) {
                std::string lines =
                    failure_line(jobs[i].file.source.c_str(), read_failure.reason.c_str());
                add_result(state.results, jobs[i].index,
                           read_failure.refused ? BatchOutcome::REFUSED : BatchOutcome::FAILED,
                           lines);
            } else {
                convert_job(state, jobs[i], &read, i + 1 == end);
            }
            return state.going && next < end;
        },
        tally);
    std::string reason = failure ? failure.reason : "not converted: the pack no longer holds it";
    for (size_t i = first; i < end && state.going; ++i)
        if (!done[i - first]) done_job(i, BatchOutcome::FAILED, reason);
}

} // namespace

int work_on_batch(int channel, const void* context) {
    WorkerState state;
    state.settings = static_cast<const BatchSettings*>(context);
    state.channel = channel;
    state.sent = Clock::now();
    keep_part_folders(true);
    std::string unread;
    std::string chunk;
    while (state.going) {
        while (state.going && !take_message(unread, chunk))
            state.going = read_channel(channel, unread);
        std::vector<BatchJob> jobs;
        BatchJob job;
        for (size_t at = 0; state.going && take_job(chunk, at, job);)
            jobs.push_back(job);
        for (size_t i = 0; i < jobs.size() && state.going;) {
            if (jobs[i].file.pack.empty()) {
                convert_job(state, jobs[i], nullptr, i + 1 == jobs.size());
                ++i;
                continue;
            }
            // The members of one pack that follow one another, in its order.
            size_t end = i + 1;
            while (end < jobs.size() && jobs[end].file.pack == jobs[i].file.pack &&
                   jobs[end].file.member_number > jobs[end - 1].file.member_number)
                ++end;
            convert_pack_jobs(state, jobs, i, end);
            i = end;
        }
        if (!state.results.empty() && state.going) {
            state.going = send_message(channel, state.results);
            state.results.clear();
        }
        chunk.clear();
    }
    keep_part_folders(false);
    return 0;
}
