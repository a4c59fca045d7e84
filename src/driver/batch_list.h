// The names of a batch as they are read: the command line's sources, then
// those of its list, read a piece at a time as the files are handed out, so
// that the batch holds a few of them at a time, however long the list is. A
// batch reads them twice (once to plan its targets, once to hand the files
// out), so a list that cannot be read twice (a pipe, standard input) is first
// copied into an unnamed temporary file.
#pragma once

#include "driver/linux_options.h"

#include <cstddef>
#include <cstdint>
#include <string>

// A reading of a batch's names.
struct BatchList {
    const CommandLine* line = nullptr;
    size_t argument = 1; // the next of the command line's sources
    char separator = '\n';
    int list = -1;    // the list, a file read at offsets; -1: none, or held below
    std::string held; // a list that no temporary file could take, whole
    bool held_whole = false;
    int64_t offset = 0; // where the next piece of the list is read
    std::string piece;  // bytes read of the list and not taken yet
    size_t taken = 0;   // of them, those taken
    bool list_ended = false;
};

// Opens the names of a batch's command line for reading; ends the process
// with the reason when its list cannot be read.
BatchList open_batch_list(const CommandLine& line);
// Reads the next name (empty names between separators are passed over);
// false after the last. A name of a list may hold a zero byte (a list of
// NUL-separated names read without -0), which no file's name holds.
bool read_batch_name(BatchList& list, std::string& name);
// The most names it can give: the command line's, and one for every two
// bytes of its list.
size_t count_most_batch_names(const BatchList& list);
// Reads the names again from the first.
void rewind_batch_list(BatchList& list);
// Closes the list.
void close_batch_list(BatchList& list);
