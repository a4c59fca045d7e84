// The facts of a source that a catalogue keeps: its name (and pack), its
// kind, size and picture's size in cells, its SAUCE fields and the SHA-256
// of its bytes; as a line of JSON (--info --json), and as a part of the
// message by which a batch's worker sends them back.
#pragma once

#include "driver/source_formats.h"
#include "formats/art/sauce.h"
#include "formats/picture/picture.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct SourceFacts {
    std::string name;   // the file as typed, or the member's name in its pack
    std::string pack;   // the pack as typed; empty for a file of its own
    std::string target; // where a batch wrote it (the catalogue's)
    std::string kind;   // the source table's name of its kind: "ans", "bin"
    int64_t size = 0;   // bytes
    size_t width = 0;   // of its whole drawing, in cells
    size_t height = 0;
    SauceRecord sauce;
    std::string sha256; // of its bytes, in hexadecimal
};

// The facts that a source read tells (before it is taken: the SHA-256 is of
// the bytes as read); the width and height come with its picture.
SourceFacts gather_source_facts(const SourceRead& read);
// Adds what the picture drawn of it tells: its width and height in cells.
void add_picture_facts(const Picture& picture, SourceFacts& facts);
// The SHA-256 of n bytes in hexadecimal.
std::string compute_sha256(const uint8_t* bytes, size_t n);
// The facts as one line of JSON (an object, a line feed after it): name,
// pack (null for a file of its own), kind, size, width, height, sauce (whether
// there is a record), title, author, group, date (ISO 8601, or null), font,
// flags, comments (a list), sha256; the SAUCE fields null without a record.
// Texts are UTF-8, SAUCE's CP437 turned into it, a control character as its
// JSON escape, a byte of no whole UTF-8 character as '?'.
std::string format_facts_json(const SourceFacts& facts);
// A text as a JSON string, quoted, as above.
std::string quote_json(const std::string& text);
// The comments of a record as one text, a line feed between them.
std::string join_sauce_comments(const SauceRecord& sauce);
// Appends the facts to a message, and takes them from one from `at` on
// (false when it holds no whole facts).
void put_source_facts(std::string& message, const SourceFacts& facts);
bool take_source_facts(const std::string& message, size_t& at, SourceFacts& facts);
