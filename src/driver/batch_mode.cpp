// Batch mode: a queue of files and the workers that take them from it, a
// chunk at a time. The batch itself converts nothing: it names the targets,
// refuses what the names alone decide, hands the files out, keeps what became
// of each, and tells it.
#include "driver/batch_mode.h"

#include "driver/batch_names.h"
#include "driver/batch_worker.h"
#include "driver/linux_options.h"
#include "driver/sources.h"
#include "platform/platform.h"
#include "platform/status_line.h"
#include "platform/workers.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int REDRAW_MS = 100;             // the status line, ten times a second at most
constexpr size_t MOST_CHUNK_FILES = 64;    // jobs in one message to a worker
constexpr size_t MOST_CHUNK_BYTES = 32768; // bytes of one, so that sending never waits
constexpr size_t CHUNKS_AHEAD = 2;         // messages a worker has that it has not finished
constexpr size_t CHUNKS_A_WORKER = 4;      // the queue is cut into this many chunks a worker
constexpr size_t BAR_CELLS = 20;
constexpr size_t LIST_READ_BYTES = 65536;
constexpr char ZERO_BYTE_REASON[] =
    "refused: a name with a zero byte; use -0 for a list of NUL-separated names";

// A worker and the jobs it was sent and has not finished, chunk by chunk, in
// the order it does them.
struct BatchWorker {
    Worker worker;
    std::deque<std::deque<size_t>> chunks;
};

// The state of a running batch.
struct Batch {
    BatchSettings settings; // what each worker converts with
    std::vector<BatchFile> files;
    std::deque<size_t> queue; // files not yet sent to a worker
    std::vector<BatchWorker> workers;
    BatchProgress progress;
    Clock::time_point started;
    std::string start_failure; // why the last worker could not be started
};

// Reads the whole of a list of names (a file, or standard input for "-"); ends
// the process with the reason when it cannot be read.
std::string read_name_list(const char* name) {
    int handle = open_source(name);
    if (handle < 0) {
        report_typed_failure(name, last_failure_reason());
        exit_process(1);
    }
    std::string bytes;
    int32_t got = 0;
    if (is_regular_file(handle)) {
        // One read from its start: a regular file is read at offsets.
        int64_t length = std::max<int64_t>(file_length(handle), 0);
        bytes.resize(static_cast<size_t>(length));
        got = length > 0 ? read_file(handle, bytes.data(), static_cast<uint32_t>(length)) : 0;
        bytes.resize(static_cast<size_t>(std::max(got, 0)));
    } else {
        wait_for_input(handle);
        std::vector<char> chunk(LIST_READ_BYTES);
        while ((got = read_file(handle, chunk.data(), LIST_READ_BYTES)) > 0)
            bytes.append(chunk.data(), static_cast<size_t>(got));
    }
    close_file(handle);
    if (got < 0) {
        report_typed_failure(name, last_failure_reason());
        exit_process(1);
    }
    return bytes;
}

// Refuses a listed name that holds a zero byte, which no file's name holds: a
// list of NUL-separated names read without -0. Its line shows each zero byte
// as the '?' of a control character.
void refuse_zero_byte(BatchFile& file) {
    std::replace(file.source.begin(), file.source.end(), '\0', '?');
    file.outcome = BatchOutcome::REFUSED;
    file.lines = failure_line(file.source.c_str(), ZERO_BYTE_REASON);
}

// The files of a batch, in order: the command line's sources, then its list's.
std::vector<BatchFile> gather_files(const CommandLine& line) {
    std::vector<BatchFile> files;
    for (size_t i = 1; i < line.arguments.size(); ++i)
        files.push_back(BatchFile{line.arguments[i], "", BatchOutcome::PENDING, ""});
    if (line.from_list != nullptr) {
        std::string list = read_name_list(line.from_list);
        for (std::string& name : split_name_list(list, line.null_separated ? '\0' : '\n')) {
            files.push_back(BatchFile{std::move(name), "", BatchOutcome::PENDING, ""});
            if (files.back().source.find('\0') != std::string::npos) refuse_zero_byte(files.back());
        }
    }
    return files;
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

// Makes the folders that --tree mirrors under --out, each once, before any
// worker writes there; a file whose folder cannot be made fails, with the
// folder and the reason.
void make_tree_folders(const CommandLine& line, std::vector<BatchFile>& files) {
    std::unordered_map<std::string, std::string> made; // a folder, and why it could not be made
    std::string out = line.out_folder;
    if (out.back() != '/') out += '/';
    for (BatchFile& file : files) {
        if (file.outcome != BatchOutcome::PENDING) continue;
        std::string folder = out;
        std::string mirrored = mirror_source_folders(file.source);
        for (size_t start = 0; start < mirrored.size();) {
            size_t end = mirrored.find('/', start) + 1;
            folder += mirrored.substr(start, end - start);
            start = end;
            auto [at, added] = made.try_emplace(folder);
            if (added && make_target_folder(folder.c_str(), at->second)) at->second.clear();
            if (at->second.empty()) continue;
            file.outcome = BatchOutcome::FAILED;
            file.lines =
                failure_line(file.source.c_str(),
                             fill_in_names("not converted: its folder %s could not be made: %s",
                                           folder.c_str(), at->second.c_str())
                                 .c_str());
            break;
        }
    }
}

// Notes each target whose name was not in its folder when the batch read it.
void note_missing_targets(std::vector<BatchFile>& files) {
    std::unordered_map<std::string, std::unordered_set<std::string>> folders;
    std::unordered_set<std::string> unread;
    for (BatchFile& file : files) {
        if (file.outcome != BatchOutcome::PENDING) continue;
        size_t slash = file.target.rfind('/');
        std::string folder = slash == std::string::npos ? "." : file.target.substr(0, slash + 1);
        std::string last = file.target.substr(slash == std::string::npos ? 0 : slash + 1);
        if (unread.count(folder) != 0) continue;
        auto [at, added] = folders.try_emplace(folder);
        if (added && !read_folder_names(folder.c_str(), [&](const char* name) { at->second.insert(name); })) {
            unread.insert(folder);
            continue;
        }
        file.target_missing = at->second.count(last) == 0;
    }
}

// Notes what became of a file.
void end_file(Batch& batch, size_t index, BatchOutcome outcome, std::string lines) {
    BatchFile& file = batch.files[index];
    if (file.outcome != BatchOutcome::PENDING) return;
    file.outcome = outcome;
    file.lines = std::move(lines);
    ++batch.progress.done;
    if (outcome == BatchOutcome::REFUSED || outcome == BatchOutcome::FAILED)
        ++batch.progress.failed;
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

// Sends a worker chunks of the queue until it has CHUNKS_AHEAD unfinished.
void feed_worker(Batch& batch, BatchWorker& worker) {
    while (worker.worker.channel >= 0 && worker.chunks.size() < CHUNKS_AHEAD &&
           !batch.queue.empty()) {
        size_t share =
            batch.queue.size() / (CHUNKS_A_WORKER * std::max<size_t>(count_running(batch), 1));
        size_t files = std::clamp<size_t>(share, 1, MOST_CHUNK_FILES);
        std::string chunk;
        std::deque<size_t> sent;
        while (sent.size() < files && !batch.queue.empty() &&
               (sent.empty() || chunk.size() < MOST_CHUNK_BYTES)) {
            size_t index = batch.queue.front();
            batch.queue.pop_front();
            add_batch_job(chunk, static_cast<uint32_t>(index), batch.files[index]);
            sent.push_back(index);
        }
        worker.chunks.push_back(std::move(sent));
        // A worker that is gone is seen at its channel's end, its jobs then put back.
        if (!send_message(worker.worker.channel, chunk)) return;
    }
}

// Takes the results of a message from a worker: the files it did are done.
void take_results(Batch& batch, BatchWorker& worker, const std::string& message) {
    BatchResult result;
    for (size_t at = 0; read_batch_result(message, at, result) && !worker.chunks.empty();) {
        std::deque<size_t>& chunk = worker.chunks.front();
        if (!chunk.empty() && chunk.front() == result.index) chunk.pop_front();
        if (chunk.empty()) worker.chunks.pop_front();
        if (result.index < batch.files.size())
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
    std::vector<size_t> unfinished;
    for (const std::deque<size_t>& chunk : worker.chunks)
        unfinished.insert(unfinished.end(), chunk.begin(), chunk.end());
    worker.chunks.clear();
    size_t converting = mark % 2 == 1 ? (mark - 1) / 2 : batch.files.size();
    for (auto at = unfinished.rbegin(); at != unfinished.rend(); ++at)
        if (*at != converting) batch.queue.push_front(*at);
    if (mark == 0) return;
    // Its part folder is beside the target it wrote last.
    const BatchFile& last = batch.files[(mark - 1) / 2];
    std::string folder = last.target.substr(0, last.target.rfind('/') + 1);
    remove_part_folders_left_in(folder.empty() ? "." : folder.c_str());
    if (converting >= batch.files.size()) return;
    std::string reason = fill_in_names("not converted: its worker ended with %s",
                                       describe_worker_end(status).c_str());
    end_file(batch, converting, BatchOutcome::FAILED,
             failure_line(batch.files[converting].source.c_str(), reason.c_str()));
}

// Fails every file still in the queue when no worker is left to take it.
void fail_queue_without_workers(Batch& batch) {
    std::string reason =
        fill_in_names("not converted: no worker could be started: %s", batch.start_failure.c_str());
    for (size_t index : batch.queue)
        end_file(batch, index, BatchOutcome::FAILED,
                 failure_line(batch.files[index].source.c_str(), reason.c_str()));
    batch.queue.clear();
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
    while (batch.progress.done < batch.progress.total) {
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
        for (size_t i = 0; i < ended && !batch.queue.empty(); ++i)
            add_worker(batch);
        for (BatchWorker& worker : batch.workers)
            feed_worker(batch, worker);
    }
}

// The summary line: how many files, and what became of them.
std::string summarize_batch(const Batch& batch) {
    size_t counts[5] = {};
    for (const BatchFile& file : batch.files)
        ++counts[static_cast<size_t>(file.outcome)];
    char line[160];
    std::snprintf(line, sizeof line,
                  "%zu %s: %zu converted, %zu kept, %zu refused, %zu failed, %.2f s",
                  batch.files.size(), batch.files.size() == 1 ? "file" : "files",
                  counts[static_cast<size_t>(BatchOutcome::CONVERTED)],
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
    make_out_folder(line);
    Batch batch;
    batch.settings = BatchSettings{&line, colour_display};
    batch.started = Clock::now();
    // The workers are started before the list is read, so that none holds it.
    unsigned jobs = line.jobs != nullptr ? read_job_count(line.jobs) : count_usable_processors();
    if (line.from_list == nullptr)
        jobs = std::min<unsigned>(jobs, static_cast<unsigned>(line.arguments.size() - 1));
    for (unsigned i = 0; i < jobs; ++i)
        if (!add_worker(batch)) break;
    batch.files = gather_files(line);
    plan_batch_targets(batch.files, BatchNaming{line.target_form, line.out_folder,
                                                line.keep_extension, line.tree});
    if (line.tree) make_tree_folders(line, batch.files);
    // What killed runs left in the targets' folders goes once, before the workers write there.
    for (const std::string& folder : list_target_folders(batch.files))
        remove_part_folders_left_in(folder.c_str());
    note_missing_targets(batch.files);
    batch.progress.total = batch.files.size();
    for (size_t i = 0; i < batch.files.size(); ++i) {
        if (batch.files[i].outcome != BatchOutcome::PENDING) {
            ++batch.progress.done;
            ++batch.progress.failed;
            continue;
        }
        batch.queue.push_back(i);
    }
    bool status_shown = status_line_possible();
    run_workers(batch, status_shown);
    for (BatchWorker& worker : batch.workers)
        stop_worker(worker.worker);
    if (status_shown) clear_status_line();
    for (const BatchFile& file : batch.files)
        report_failure_lines(file.lines);
    write_error_lines_now();
    print_line(summarize_batch(batch).c_str());
    exit_process(batch.progress.failed == 0 ? 0 : 1);
}
