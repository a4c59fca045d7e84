// Batch mode: a queue of files and the workers that take them from it, a
// chunk at a time. The batch itself converts nothing: it names the targets,
// refuses what the names alone decide, hands the files out, keeps what became
// of each, and tells it.
#include "driver/batch_mode.h"

#include "driver/batch_list.h"
#include "driver/batch_names.h"
#include "driver/batch_worker.h"
#include "driver/catalogue.h"
#include "driver/linux_options.h"
#include "driver/pack_sources.h"
#include "files/files.h"
#include "platform/platform.h"
#include "platform/status_line.h"
#include "platform/workers.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int REDRAW_MS = 100;             // the status line, ten times a second at most
constexpr size_t MOST_CHUNK_FILES = 64;    // jobs in one message to a worker
constexpr size_t MOST_CHUNK_BYTES = 32768; // bytes of one, so that sending never waits
constexpr size_t CHUNKS_AHEAD = 2;         // messages a worker has that it has not finished
constexpr size_t CHUNKS_A_WORKER = 4;      // the queue is cut into this many chunks a worker
constexpr size_t BAR_CELLS = 20;
constexpr size_t MOST_LISTED_MEMBERS = 8192; // kept from the first reading to the second
constexpr char ZERO_BYTE_REASON[] =
    "refused: a name with a zero byte; use -0 for a list of NUL-separated names";

// A file handed out: its place in the batch, its names.
struct HandedFile {
    size_t index = 0;
    BatchFile file;
};

// A worker and the jobs it was sent and has not finished, chunk by chunk, in
// the order it does them, and the last it finished.
struct BatchWorker {
    Worker worker;
    std::deque<std::deque<HandedFile>> chunks;
    HandedFile last_done;
};

// The lines of a file for standard error, by its place in the batch.
struct FileLines {
    size_t index = 0;
    std::string lines;
};

// A pack as the first reading listed it: its files (its members, then the
// pack itself where it failed) and what it passed over, kept for the second
// reading so that a pack (a tar compressed whole, unpacked to be listed) is
// listed once, while the packs kept hold no more than MOST_LISTED_MEMBERS.
struct ListedPack {
    std::string name;
    std::deque<BatchFile> files;
    std::string notes;
};

// The state of a running batch: its names read as the files are handed out
// (and those of a worker that ended, to hand out again), the workers with the
// files they hold, what became of the files, and the lines of those that
// have any.
struct Batch {
    BatchSettings settings; // what each worker converts with
    BatchList list;
    BatchPlan plan;
    size_t read = 0;               // files read in the second reading
    bool list_ended = false;       // every name read
    std::deque<HandedFile> queue;  // files to hand out again
    std::deque<BatchFile> pack;    // the members of the pack read last, not handed out yet
    std::string notes;             // the members of packs passed over
    std::deque<ListedPack> listed; // packs as the first reading listed them
    size_t listed_members = 0;     // the members they hold
    std::vector<BatchWorker> workers;
    BatchProgress progress;
    size_t outcomes[5] = {};      // the files of each outcome
    std::vector<FileLines> lines; // of the files that have any
    Clock::time_point started;
    std::string start_failure;      // why the last worker could not be started
    Catalogue* catalogue = nullptr; // where the facts of each file converted go
    std::string catalogue_failure;  // the line of a row that could not be added
};

// Refuses a listed name that holds a zero byte, which no file's name holds: a
// list of NUL-separated names read without -0. Its line shows each zero byte
// as the '?' of a control character.
void refuse_zero_byte(BatchFile& file) {
    std::replace(file.source.begin(), file.source.end(), '\0', '?');
    file.outcome = BatchOutcome::REFUSED;
    file.lines = failure_line(file.source.c_str(), ZERO_BYTE_REASON);
}

// Makes the folder of --out where it is missing (its parent was there when
// the command line was read); ends the batch when it cannot be made.
void make_out_folder(const CommandLine& line) {
    std::string reason;
    if (line.out_folder == nullptr || make_target_folder(line.out_folder, reason)) return;
    report_typed_failure(line.out_folder,
                         fill_in_names("--out could not be made: %s", reason.c_str()).c_str());
    exit_process(1);
}

// The files that a name of a batch stands for: a file of its own, or a pack
// as the members of it that the program reads (those passed over said in
// `notes`), and a pack that cannot be read as a file that failed, with its
// reason, after the members before the failure.
void take_name(std::string name, std::deque<BatchFile>& files, std::string& notes) {
    BatchFile file;
    file.source = std::move(name);
    if (file.source.find('\0') != std::string::npos) {
        refuse_zero_byte(file);
    } else if (names_pack(file.source.c_str())) {
        std::vector<PackEntry> members;
        PackTally tally;
        // A FIFO could keep the batch waiting for ever.
        open_regular_sources_only(true);
        Failure failure = list_pack_members(file.source.c_str(), members, tally);
        open_regular_sources_only(false);
        for (const PackEntry& entry : members) {
            BatchFile member;
            member.source = name_pack_member(file.source, entry.name);
            member.pack = file.source;
            member.member = entry.name;
            member.member_number = static_cast<uint32_t>(entry.number);
            member.has_time = entry.has_time;
            member.time_s = entry.time_s;
            member.time_ns = entry.time_ns;
            files.push_back(std::move(member));
        }
        std::string skipped = describe_skipped_members(tally);
        if (!skipped.empty()) notes += failure_line(file.source.c_str(), skipped.c_str());
        if (!failure) return;
        // The pack fails alone; its members before the failure are converted.
        file.outcome = failure.refused ? BatchOutcome::REFUSED : BatchOutcome::FAILED;
        file.lines = failure_line(file.source.c_str(), failure.reason.c_str());
    }
    files.push_back(std::move(file));
}

// Plans the targets from a first reading of every name, and rewinds the
// names for the second.
void plan_targets(Batch& batch) {
    std::string name;
    std::deque<BatchFile> files;
    std::string notes; // said in the second reading
    expect_batch_names(batch.plan, count_most_batch_names(batch.list));
    while (read_batch_name(batch.list, name)) {
        bool pack = names_pack(name.c_str());
        std::string named = pack ? name : "";
        take_name(std::move(name), files, notes);
        for (const BatchFile& file : files)
            note_batch_file(batch.plan, file);
        if (pack && batch.listed_members + files.size() <= MOST_LISTED_MEMBERS) {
            batch.listed_members += files.size();
            batch.listed.push_back(ListedPack{std::move(named), std::move(files), notes});
        }
        files.clear();
        notes.clear();
    }
    prepare_batch_targets(batch.plan);
    rewind_batch_list(batch.list);
    batch.progress.total = batch.plan.files;
}

// Notes what became of a file.
void end_file(Batch& batch, size_t index, BatchOutcome outcome, std::string lines) {
    ++batch.outcomes[static_cast<size_t>(outcome)];
    if (!lines.empty()) batch.lines.push_back(FileLines{index, std::move(lines)});
    ++batch.progress.done;
    if (outcome == BatchOutcome::REFUSED || outcome == BatchOutcome::FAILED)
        ++batch.progress.failed;
}

// Takes the next file to hand out: one to hand out again, or the next name
// read whose name does not refuse it (those that it does are ended); false
// when there is none left.
bool take_next_file(Batch& batch, HandedFile& next) {
    if (!batch.queue.empty()) {
        next = std::move(batch.queue.front());
        batch.queue.pop_front();
        return true;
    }
    std::string name;
    while (!batch.pack.empty() || !batch.list_ended) {
        if (batch.pack.empty()) {
            if (!read_batch_name(batch.list, name)) {
                batch.list_ended = true;
                break;
            }
            // A pack that the first reading kept is not listed again.
            if (!batch.listed.empty() && batch.listed.front().name == name) {
                ListedPack& listed = batch.listed.front();
                batch.pack = std::move(listed.files);
                batch.notes += listed.notes;
                batch.listed.pop_front();
                continue;
            }
            take_name(std::move(name), batch.pack, batch.notes);
            continue;
        }
        next = HandedFile{batch.read, std::move(batch.pack.front())};
        batch.pack.pop_front();
        ++batch.read;
        batch.progress.total = std::max(batch.progress.total, batch.read);
        plan_batch_file(batch.plan, next.file);
        if (next.file.outcome == BatchOutcome::PENDING) return true;
        end_file(batch, next.index, next.file.outcome, std::move(next.file.lines));
    }
    return false;
}

// How many files are left to hand out, as far as the first reading counted.
size_t count_left(const Batch& batch) {
    return batch.queue.size() + batch.progress.total - std::min(batch.progress.total, batch.read);
}

// Starts one more worker; false (the reason kept) when none can be started.
bool add_worker(Batch& batch) {
    BatchWorker added;
    if (!start_worker(work_on_batch, &batch.settings, added.worker)) {
        batch.start_failure = std::strerror(errno);
        return false;
    }
    batch.workers.push_back(std::move(added));
    return true;
}

// How many workers are running.
size_t count_running(const Batch& batch) {
    return static_cast<size_t>(
        std::count_if(batch.workers.begin(), batch.workers.end(),
                      [](const BatchWorker& w) { return w.worker.channel >= 0; }));
}

// Sends a worker chunks of the files left until it has CHUNKS_AHEAD unfinished.
void feed_worker(Batch& batch, BatchWorker& worker) {
    while (worker.worker.channel >= 0 && worker.chunks.size() < CHUNKS_AHEAD) {
        size_t share =
            count_left(batch) / (CHUNKS_A_WORKER * std::max<size_t>(count_running(batch), 1));
        size_t files = std::clamp<size_t>(share, 1, MOST_CHUNK_FILES);
        std::string chunk;
        std::deque<HandedFile> sent;
        HandedFile next;
        while (sent.size() < files && (sent.empty() || chunk.size() < MOST_CHUNK_BYTES) &&
               take_next_file(batch, next)) {
            add_batch_job(chunk, static_cast<uint32_t>(next.index), next.file);
            sent.push_back(std::move(next));
        }
        if (sent.empty()) return;
        worker.chunks.push_back(std::move(sent));
        // A worker that is gone is seen at its channel's end, its jobs then put back.
        if (!send_message(worker.worker.channel, chunk)) return;
    }
}

// Takes the results of a message from a worker: the files it did are done.
// A result is taken only for the file the worker was to do next.
void take_results(Batch& batch, BatchWorker& worker, const std::string& message) {
    BatchResult result;
    for (size_t at = 0; read_batch_result(message, at, result) && !worker.chunks.empty();) {
        std::deque<HandedFile>& chunk = worker.chunks.front();
        if (chunk.empty() || chunk.front().index != result.index) continue;
        worker.last_done = std::move(chunk.front());
        chunk.pop_front();
        if (chunk.empty()) worker.chunks.pop_front();
        if (result.has_facts && batch.catalogue != nullptr && batch.catalogue_failure.empty()) {
            std::string reason;
            std::string thumbnail = batch.settings.line->thumbnail != nullptr
                                        ? name_thumbnail_target(result.facts.target)
                                        : "";
            if (!add_catalogue_row(*batch.catalogue, result.facts, thumbnail, reason))
                batch.catalogue_failure =
                    failure_line(batch.settings.line->catalogue, reason.c_str());
        }
        end_file(batch, result.index, result.outcome, std::move(result.lines));
    }
}

// A worker ended before its jobs were done (a fault in a conversion, or a
// signal): the file it was converting, if any, failed, and its part folder is
// removed; its other jobs (those it did without telling, too) go back to the
// head of the queue, for the others and the worker that takes its place.
void end_worker_early(Batch& batch, BatchWorker& worker) {
    uint32_t mark = *worker.worker.mark;
    int status = stop_worker(worker.worker);
    std::deque<HandedFile> unfinished;
    for (std::deque<HandedFile>& chunk : worker.chunks)
        for (HandedFile& job : chunk)
            unfinished.push_back(std::move(job));
    worker.chunks.clear();
    if (mark == 0) {
        batch.queue.insert(batch.queue.begin(), std::make_move_iterator(unfinished.begin()),
                           std::make_move_iterator(unfinished.end()));
        return;
    }
    size_t marked = (mark - 1) / 2; // the file it converted last, or was converting
    bool converting = mark % 2 == 1;
    const HandedFile* last = &worker.last_done;
    for (const HandedFile& job : unfinished)
        if (job.index == marked) last = &job;
    // Its part folder is beside the target it wrote last.
    const std::string& target = last->file.target;
    std::string folder = target.substr(0, target.rfind('/') + 1);
    remove_part_folders_left_in(folder.empty() ? "." : folder.c_str());
    if (converting && last != &worker.last_done) {
        std::string reason = fill_in_names("not converted: its worker ended with %s",
                                           describe_worker_end(status).c_str());
        end_file(batch, marked, BatchOutcome::FAILED,
                 failure_line(last->file.source.c_str(), reason.c_str()));
    }
    for (auto at = unfinished.rbegin(); at != unfinished.rend(); ++at)
        if (!(converting && at->index == marked)) batch.queue.push_front(std::move(*at));
}

// Fails every file left to hand out when no worker is left to take it.
void fail_queue_without_workers(Batch& batch) {
    std::string reason =
        fill_in_names("not converted: no worker could be started: %s", batch.start_failure.c_str());
    HandedFile next;
    while (take_next_file(batch, next))
        end_file(batch, next.index, BatchOutcome::FAILED,
                 failure_line(next.file.source.c_str(), reason.c_str()));
}

// Whether files are left: to hand out, or with a worker.
bool files_left(Batch& batch) {
    if (!batch.queue.empty() || !batch.list_ended) return true;
    return std::any_of(batch.workers.begin(), batch.workers.end(),
                       [](const BatchWorker& w) { return !w.chunks.empty(); });
}

// Seconds since the batch began.
double seconds_since(const Batch& batch) {
    return std::chrono::duration<double>(Clock::now() - batch.started).count();
}

// Hands the files out and takes their results until every file is done,
// redrawing the status line where there is one.
void run_workers(Batch& batch, bool status_shown) {
    Clock::time_point drawn = Clock::now() - std::chrono::milliseconds(REDRAW_MS);
    for (BatchWorker& worker : batch.workers)
        feed_worker(batch, worker);
    while (files_left(batch)) {
        if (count_running(batch) == 0 && !add_worker(batch)) fail_queue_without_workers(batch);
        if (status_shown) {
            auto since =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - drawn);
            if (since.count() >= REDRAW_MS) {
                batch.progress.seconds = seconds_since(batch);
                draw_status_line(describe_batch_progress(batch.progress));
                drawn = Clock::now();
            }
        }
        std::vector<int> channels;
        for (const BatchWorker& worker : batch.workers)
            channels.push_back(worker.worker.channel);
        size_t ended = 0;
        for (size_t i : wait_for_channels(channels, status_shown ? REDRAW_MS : -1)) {
            BatchWorker& worker = batch.workers[i];
            if (!read_channel(worker.worker.channel, worker.worker.unread)) {
                end_worker_early(batch, worker);
                ++ended;
                continue;
            }
            std::string message;
            while (take_message(worker.worker.unread, message))
                take_results(batch, worker, message);
        }
        std::erase_if(batch.workers, [](const BatchWorker& w) { return w.worker.channel < 0; });
        for (size_t i = 0; i < ended && count_left(batch) > 0; ++i)
            add_worker(batch);
        for (BatchWorker& worker : batch.workers)
            feed_worker(batch, worker);
    }
}

// The summary line: how many files, and what became of them.
std::string summarize_batch(const Batch& batch) {
    const size_t* counts = batch.outcomes;
    size_t files = batch.progress.done;
    char line[160];
    std::snprintf(
        line, sizeof line, "%zu %s: %zu converted, %zu kept, %zu refused, %zu failed, %.2f s",
        files, files == 1 ? "file" : "files", counts[static_cast<size_t>(BatchOutcome::CONVERTED)],
        counts[static_cast<size_t>(BatchOutcome::KEPT)],
        counts[static_cast<size_t>(BatchOutcome::REFUSED)],
        counts[static_cast<size_t>(BatchOutcome::FAILED)], seconds_since(batch));
    return line;
}

// Minutes and seconds: "1:05".
std::string format_duration(double seconds) {
    auto whole = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

} // namespace

std::string describe_batch_progress(const BatchProgress& progress) {
    size_t filled = progress.total > 0 ? progress.done * BAR_CELLS / progress.total : BAR_CELLS;
    filled = std::min(filled, BAR_CELLS);
    std::string bar(BAR_CELLS + 2, '.');
    bar.front() = '[';
    bar.replace(1, filled, filled, '#');
    bar.back() = ']';
    double rate = progress.seconds > 0 ? static_cast<double>(progress.done) / progress.seconds : 0;
    std::string left =
        rate > 0 ? format_duration(static_cast<double>(progress.total - progress.done) / rate)
                 : "-:--";
    char text[200];
    std::snprintf(text, sizeof text, "%s %zu/%zu files, %.0f a second, %s left, %zu failed",
                  bar.c_str(), progress.done, progress.total, rate, left.c_str(), progress.failed);
    return text;
}

void run_batch(const CommandLine& line, bool colour_display) {
    Batch batch;
    // The catalogue takes the batch's rows in one transaction, made whole at
    // its end; one that cannot be had refuses the batch before anything is made.
    OpenCatalogue catalogue;
    if (line.catalogue != nullptr) {
        std::string reason;
        catalogue = open_catalogue(line.catalogue, reason);
        if (!catalogue) {
            report_typed_failure(line.catalogue,
                                 ("the catalogue cannot be opened: " + reason).c_str());
            exit_process(1);
        }
        batch.catalogue = catalogue.get();
    }
    make_out_folder(line);
    batch.settings = BatchSettings{&line, colour_display};
    batch.started = Clock::now();
    // The workers are started before the list is read, so that none holds it.
    unsigned jobs = line.jobs != nullptr ? read_job_count(line.jobs) : count_usable_processors();
    if (line.from_list == nullptr)
        jobs = std::min<unsigned>(jobs, static_cast<unsigned>(line.arguments.size() - 1));
    for (unsigned i = 0; i < jobs; ++i)
        if (!add_worker(batch)) break;
    batch.list = open_batch_list(line);
    batch.plan.naming =
        BatchNaming{line.target_form, line.out_folder, line.keep_extension, line.tree};
    plan_targets(batch);
    bool status_shown = status_line_possible();
    run_workers(batch, status_shown);
    close_batch_list(batch.list);
    for (BatchWorker& worker : batch.workers)
        stop_worker(worker.worker);
    if (status_shown) clear_status_line();
    bool whole = true;
    if (catalogue) {
        std::string reason;
        if (batch.catalogue_failure.empty() && !commit_catalogue(*catalogue, reason))
            batch.catalogue_failure = failure_line(line.catalogue, reason.c_str());
        whole = batch.catalogue_failure.empty();
        catalogue.reset(); // rolled back when it was not committed
    }
    report_failure_lines(batch.notes);
    // The lines in the order of the files.
    std::stable_sort(batch.lines.begin(), batch.lines.end(),
                     [](const FileLines& a, const FileLines& b) { return a.index < b.index; });
    for (const FileLines& file : batch.lines)
        report_failure_lines(file.lines);
    report_failure_lines(batch.catalogue_failure);
    write_error_lines_now();
    print_line(summarize_batch(batch).c_str());
    exit_process(batch.progress.failed == 0 && whole ? 0 : 1);
}
