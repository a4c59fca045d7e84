// The names of a batch as they are read, a piece of its list at a time.
#include "driver/batch_list.h"

#include "driver/sources.h"
#include "files/files.h"
#include "platform/platform.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t LIST_READ_BYTES = 65536;

// Ends the batch: its list cannot be read.
[[noreturn]] void fail_list(const char* name) {
    report_typed_failure(name, last_failure_reason());
    exit_process(1);
}

// Copies a list that cannot be read twice (a pipe, standard input) into an
// unnamed temporary file, which the list is then read from; where no such
// file can be had, the list is held whole. Ends the process when the list
// cannot be read.
void copy_list(BatchList& list, int handle, const char* name) {
    wait_for_input(handle);
    int copy = open_unnamed_temporary_file();
    std::vector<char> chunk(LIST_READ_BYTES);
    int32_t got = 0;
    while ((got = read_file(handle, chunk.data(), LIST_READ_BYTES)) > 0) {
        if (copy >= 0 && !write_whole_file(copy, chunk.data(), static_cast<size_t>(got))) {
            // No room for the copy: what it took is held, and the rest.
            list.held.resize(static_cast<size_t>(file_length(copy)));
            int32_t back =
                read_file_at(copy, list.held.data(), static_cast<uint32_t>(list.held.size()), 0);
            list.held.resize(static_cast<size_t>(std::max(back, 0)));
            close_file(copy);
            copy = -1;
        }
        if (copy < 0) list.held.append(chunk.data(), static_cast<size_t>(got));
    }
    close_file(handle);
    if (got < 0) fail_list(name);
    list.list = copy;
    list.held_whole = copy < 0;
}

// Reads the next piece of the list after what is not taken yet; false at its end.
bool read_list_piece(BatchList& list) {
    list.piece.erase(0, list.taken);
    list.taken = 0;
    size_t had = list.piece.size();
    if (list.held_whole) {
        auto at = static_cast<size_t>(list.offset);
        size_t n = std::min<size_t>(LIST_READ_BYTES, list.held.size() - at);
        list.piece.append(list.held, at, n);
        list.offset += static_cast<int64_t>(n);
        return n > 0;
    }
    list.piece.resize(had + LIST_READ_BYTES);
    int32_t got = read_file_at(list.list, list.piece.data() + had, LIST_READ_BYTES, list.offset);
    if (got < 0) fail_list(list.line->from_list);
    list.piece.resize(had + static_cast<size_t>(got));
    list.offset += std::max(got, 0);
    return got > 0;
}

} // namespace

BatchList open_batch_list(const CommandLine& line) {
    BatchList list;
    list.line = &line;
    list.separator = line.null_separated ? '\0' : '\n';
    if (line.from_list == nullptr) return list;
    int handle = open_source(line.from_list);
    if (handle < 0) fail_list(line.from_list);
    // A regular file is read at offsets, each piece as it is needed.
    if (is_regular_file(handle))
        list.list = handle;
    else
        copy_list(list, handle, line.from_list);
    return list;
}

bool read_batch_name(BatchList& list, std::string& name) {
    const CommandLine& line = *list.line;
    if (list.argument < line.arguments.size()) {
        name = line.arguments[list.argument++];
        return true;
    }
    if (line.from_list == nullptr) return false;
    for (;;) {
        size_t end = list.piece.find(list.separator, list.taken);
        if (end == std::string::npos && !list.list_ended && read_list_piece(list)) continue;
        if (end == std::string::npos) {
            list.list_ended = true;
            end = list.piece.size(); // the last name, without a separator after it
        }
        if (end == list.taken && list.list_ended) return false;
        name.assign(list.piece, list.taken, end - list.taken);
        list.taken = std::min(end + 1, list.piece.size());
        if (!name.empty()) return true;
    }
}

size_t count_most_batch_names(const BatchList& list) {
    int64_t bytes = 0;
    if (list.held_whole)
        bytes = static_cast<int64_t>(list.held.size());
    else if (list.list >= 0)
        bytes = std::max<int64_t>(file_length(list.list), 0);
    return list.line->arguments.size() + static_cast<size_t>(bytes / 2 + 1);
}

void rewind_batch_list(BatchList& list) {
    list.argument = 1;
    list.offset = 0;
    list.piece.clear();
    list.taken = 0;
    list.list_ended = false;
}

void close_batch_list(BatchList& list) {
    if (list.list >= 0) close_file(list.list);
    list.list = -1;
    list.held.clear();
}
