// A batch's worker: it converts the sources it is sent one after another, each
// by the single-file form's conversion, on the machine made afresh for each,
// and sends back what became of each. The messages between the batch and its
// workers: chunks of jobs one way, one result a file the other.
#pragma once

#include "driver/batch_names.h"
#include "driver/linux_options.h"
#include "driver/source_facts.h"
#include "driver/source_formats.h"

#include <cstdint>
#include <string>

// What a batch's workers convert with: the batch's command line (its --to,
// --from, --screen and colour options) and the display's colour flag.
struct BatchSettings {
    const CommandLine* line = nullptr;
    bool colour_display = true;
};

// What a worker sends back of one file.
struct BatchResult {
    uint32_t index = 0; // the file's place in the batch
    BatchOutcome outcome = BatchOutcome::FAILED;
    std::string lines; // its lines for standard error
    // The facts of a file converted, for the catalogue (with --catalogue).
    bool has_facts = false;
    SourceFacts facts;
};

// One file as a worker converts it: its source (as typed, or a pack's member
// as PACK:MEMBER, read from its pack already), its target, the thumbnail
// beside it (empty: none), where its facts go (null: nowhere).
struct BatchConversion {
    const std::string* source = nullptr;
    const std::string* target = nullptr;
    std::string thumbnail;
    SourceRead* member = nullptr;
    SourceFacts* facts = nullptr;
    // The target's name was not in its folder when the batch read it.
    bool target_missing = false;
};

// Adds the job of a file (its place in the batch, its source and target) to a
// chunk of jobs, the message that a worker is sent.
void add_batch_job(std::string& chunk, uint32_t index, const BatchFile& file);
// Reads the next result of those a worker sent in a message, from `at` on;
// false when it holds no more.
bool read_batch_result(const std::string& message, size_t& at, BatchResult& result);
// What a worker marks in the word it shares with the batch: the file it is
// converting, the file it has converted (0: none yet).
constexpr uint32_t mark_converting(uint32_t index) {
    return 2 * index + 1;
}
constexpr uint32_t mark_converted(uint32_t index) {
    return 2 * index + 2;
}
// Whether a target is newer than a time: a regular file whose last change
// came after it.
bool target_is_newer(const std::string& target, int64_t time_s, long time_ns);
// Converts a source (as typed) into its target by the single-file form's
// conversion with --to (the same bytes, the same refusals, the same lines for
// standard error, which it gives in `lines`), headless and without the hold,
// on the machine made afresh: a target newer than its source is kept with
// --skip-done (a member of a pack by its time in the pack, which the batch
// tells before it is read). The target's name is looked up once for all its
// looks and its write; with `target_missing` (it was not in its folder when
// the batch read it) a file of its own has it not looked up at all, its new
// file linked in under it, and should a file have come there meanwhile, it
// is converted again with every look at that file. Gives what became of it.
BatchOutcome convert_batch_file(const BatchSettings& settings, const BatchConversion& file,
                                std::string& lines);
// The body of a batch's worker (context: the batch's BatchSettings): converts
// each job it is sent, marking which (set_worker_mark), and sends the results
// back, until its channel ends.
int work_on_batch(int channel, const void* context);
