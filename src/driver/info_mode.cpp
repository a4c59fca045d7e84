// Info mode (--info): the SAUCE record of a file, for a look at who made a
// piece of art and how it asks to be shown; with --json, the facts of each
// source as a line of JSON, for a catalogue. A pack stands for its members.
// It runs headless, as print mode.
#include "driver/info_mode.h"

#include "driver/conversion_mode.h"
#include "driver/file_guards.h"
#include "driver/pack_sources.h"
#include "driver/run_ends.h"
#include "driver/saved_screen.h"
#include "driver/source_facts.h"
#include "driver/sources.h"
#include "files/files.h"
#include "formats/art/sauce.h"
#include "platform/platform.h"
#include "text/cp437.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// How info mode reads its sources, and whether one failed.
struct InfoRun {
    const CommandLine* line = nullptr;
    SourceRules rules;
    bool failed = false;
};

// Writes a text to standard output; ends the run when it is lost.
void write_answer(const std::string& text) {
    if (write_standard_output(text.data(), text.size())) return;
    report_failure("standard output", std::strerror(errno));
    exit_process(1);
}

// Tells what a source read says: its SAUCE record (under its name when it is
// a pack's member), or with --json its facts, drawn to measure its picture.
// The failure when it cannot be drawn.
Failure answer_source(InfoRun& run, SourceRead& read, const std::string& name,
                      const std::string& pack) {
    if (!run.line->json) {
        std::string heading =
            pack.empty() ? ""
                         : mask_unsafe_bytes(read.name.data(), read.name.size(), false) + ":\n";
        write_answer(heading + describe_sauce(read.sauce) + (pack.empty() ? "" : "\n"));
        return Failure{};
    }
    SourceFacts facts = gather_source_facts(read);
    facts.name = name;
    facts.pack = pack;
    reset_console();
    set_cursor_shape(CURSOR_HIDDEN);
    set_text_attribute(BRIGHT_WHITE_ATTRIBUTE);
    Picture picture;
    Failure failure = draw_read_source(read, run.rules, picture);
    if (failure) return failure;
    add_picture_facts(picture, facts);
    write_answer(format_facts_json(facts));
    return Failure{};
}

// Tells a failure of one source by its line alone, and goes on.
void note_failure(InfoRun& run, const Failure& failure) {
    report_failure(failure.name.c_str(), failure.reason.c_str());
    run.failed = true;
}

// Tells each member of a pack that the program reads, in the pack's order;
// the members passed over counted on standard error.
void answer_pack(InfoRun& run, const char* pack) {
    PackTally tally;
    Failure failure = walk_pack(
        pack, run.rules, nullptr,
        [&](const PackEntry& entry, SourceRead& read, Failure& read_failure) {
            if (!read_failure) read_failure = answer_source(run, read, entry.name, pack);
            if (read_failure) note_failure(run, read_failure);
            return true;
        },
        tally);
    if (failure) note_failure(run, failure);
    std::string skipped = describe_skipped_members(tally);
    if (!skipped.empty()) report_failure(pack, skipped.c_str());
}

} // namespace

void show_source_info(const CommandLine& line) {
    // The names as typed; the files that are no packs checked as start-up
    // checks a source (upper-cased, a forbidden name refused).
    std::vector<std::string> typed;
    for (size_t i = 1; i < line.arguments.size(); ++i) {
        typed.emplace_back(line.arguments[i]);
        remember_typed_name(line.arguments[i]);
        if (!names_pack(line.arguments[i])) guard_file_name(line.arguments[i]);
    }
    save_screen();
    InfoRun run;
    run.line = &line;
    // Read as a conversion reads it; without --json a display file by its
    // bytes alone: its SAUCE record is at the end of the file, however long.
    run.rules = choose_conversion_rules(line, true);
    if (!line.json) run.rules.display_names = false;
    run.rules.large_texts = true; // the program's own form
    for (size_t i = 0; i < typed.size(); ++i) {
        const char* source = line.arguments[i + 1];
        if (names_pack(typed[i].c_str())) {
            answer_pack(run, typed[i].c_str());
            continue;
        }
        SourceRead read;
        Failure failure = open_and_read_source(source, run.rules, read);
        if (!failure) failure = answer_source(run, read, typed[i], "");
        if (failure && !line.json) end_with_failure(failure);
        if (failure) note_failure(run, failure);
    }
    restore_screen();
    exit_process(run.failed ? 1 : 0);
}
