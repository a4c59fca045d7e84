// The facts of a source: gathered from its read and its picture, written as
// JSON, and carried in a worker's message.
#include "driver/source_facts.h"

#include "driver/message_fields.h"
#include "text/cp437.h"

#include <cstdio>
#include <cstring>
#include <nettle/sha2.h>

namespace {

// A SAUCE text field as a JSON string (null without a record).
std::string quote_sauce_text(const SauceRecord& sauce, const std::string& text) {
    // A record whose field is blank still gives a quoted string, so readers of the JSON can tell a
    // blank title from a source without a record.
    return sauce.present ? quote_json(sauce_text_as_utf8(text)) : "null";
}

} // namespace

// Leaves pack, target, width and height at their defaults: add_picture_facts sets the last two
// once there is a picture, and until then they are written as 0.
SourceFacts gather_source_facts(const SourceRead& read) {
    SourceFacts facts;
    facts.name = read.name;
    // A read whose kind was not chosen has no format row and gets an empty kind.
    facts.kind = read.format != nullptr ? read.format->name : "";
    facts.size = read.file_bytes;
    facts.sauce = read.sauce;
    // Wherever facts are told, the bytes read are the whole source: the one
    // kind read as less, a display file's file image, refuses a file longer
    // than a display file's 4,010 bytes.
    facts.sha256 = compute_sha256(read.bytes, read.read_bytes);
    return facts;
}

void add_picture_facts(const Picture& picture, SourceFacts& facts) {
    facts.width = picture.columns;
    facts.height = picture.rows;
}

std::string compute_sha256(const uint8_t* bytes, size_t n) {
    sha256_ctx context{};
    sha256_init(&context);
    // With n at 0 the update is skipped, so bytes may be null; the digest is then that of an empty
    // message.
    if (n > 0) sha256_update(&context, n, bytes);
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, SHA256_DIGEST_SIZE, digest);
    std::string hex;
    // Two digits and the terminating zero.
    char pair[3];
    for (uint8_t byte : digest) {
        // The padding gives every byte two digits (0x0A becomes "0a"), which keeps the result at
        // 64 characters.
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

std::string quote_json(const std::string& text) {
    std::string quoted = "\"";
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t at = 0; at < text.size();) {
        // Walks by whole characters. A length of 0 means that no whole character begins here: one
        // '?' stands for one byte and the walk tries again at the next, so a stray byte costs only
        // itself.
        size_t length = measure_utf8_character(bytes + at, text.size() - at);
        if (length == 0) {
            quoted += '?';
            ++at;
            continue;
        }
        uint8_t first = bytes[at];
        if (length == 1 && (first < 0x20 || first == 0x7F)) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", first);
            quoted += escape;
        } else if (first == '"' || first == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(first);
        } else {
            quoted.append(text, at, length);
        }
        at += length;
    }
    return quoted + "\"";
}

std::string join_sauce_comments(const SauceRecord& sauce) {
    std::string joined;
    for (size_t i = 0; i < sauce.comments.size(); ++i) {
        // Tests the index, not whether joined is empty, so blank comments keep their lines: "",
        // "A" gives a line feed and then A.
        if (i > 0) joined += '\n';
        joined += sauce_text_as_utf8(sauce.comments[i]);
    }
    return joined;
}

// The target is left out of the JSON; it travels only in the message.
std::string format_facts_json(const SourceFacts& facts) {
    const SauceRecord& sauce = facts.sauce;
    std::string json = "{\"name\":" + quote_json(facts.name);
    json += ",\"pack\":" + (facts.pack.empty() ? std::string("null") : quote_json(facts.pack));
    json += ",\"kind\":" + quote_json(facts.kind);
    json += ",\"size\":" + std::to_string(facts.size);
    json += ",\"width\":" + std::to_string(facts.width);
    json += ",\"height\":" + std::to_string(facts.height);
    json += std::string(",\"sauce\":") + (sauce.present ? "true" : "false");
    json += ",\"title\":" + quote_sauce_text(sauce, sauce.title);
    json += ",\"author\":" + quote_sauce_text(sauce, sauce.author);
    json += ",\"group\":" + quote_sauce_text(sauce, sauce.group);
    // The date is null whenever format_sauce_date gives an empty text, even where a record is
    // present.
    std::string date = format_sauce_date(sauce);
    json += ",\"date\":" + (date.empty() ? std::string("null") : quote_json(date));
    json += ",\"font\":" + quote_sauce_text(sauce, sauce.font);
    json += ",\"flags\":" + (sauce.present ? std::to_string(sauce.flags) : std::string("null"));
    json += ",\"comments\":";
    if (!sauce.present) {
        json += "null";
    } else {
        json += "[";
        // A record without comments gives [], no record gives null.
        for (size_t i = 0; i < sauce.comments.size(); ++i)
            json += (i > 0 ? "," : "") + quote_json(sauce_text_as_utf8(sauce.comments[i]));
        json += "]";
    }
    // quote_json escapes line feeds inside texts, so this one is the only one in the object and
    // objects can be told apart by line.
    json += ",\"sha256\":" + quote_json(facts.sha256) + "}\n";
    return json;
}

// The order of the fields is the message's layout: take_source_facts must read the same texts,
// then the same numbers, then the comments. SAUCE texts go as they are stored, not as UTF-8. The
// record's art_bytes and data_type are not sent, so they have their defaults on the other side.
void put_source_facts(std::string& message, const SourceFacts& facts) {
    const SauceRecord& sauce = facts.sauce;
    for (const std::string* text :
         {&facts.name, &facts.pack, &facts.target, &facts.kind, &sauce.title, &sauce.author,
          &sauce.group, &sauce.date, &sauce.font, &facts.sha256})
        put_text(message, *text);
    // The count of comments goes last, just ahead of the comments it counts.
    for (uint64_t number : {static_cast<uint64_t>(facts.size), uint64_t{facts.width},
                            uint64_t{facts.height}, uint64_t{sauce.present ? 1U : 0U},
                            uint64_t{sauce.flags}, uint64_t{sauce.comments.size()}})
        put_number(message, number);
    for (const std::string& comment : sauce.comments)
        put_text(message, comment);
}

bool take_source_facts(const std::string& message, size_t& at, SourceFacts& facts) {
    // Clears what the caller had, so no old comments remain. After a false return the facts may be
    // partly filled and are not to be used.
    facts = SourceFacts{};
    SauceRecord& sauce = facts.sauce;
    for (std::string* text : {&facts.name, &facts.pack, &facts.target, &facts.kind, &sauce.title,
                              &sauce.author, &sauce.group, &sauce.date, &sauce.font, &facts.sha256})
        if (!take_text(message, at, *text)) return false;
    uint64_t size = 0;
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t present = 0;
    uint64_t flags = 0;
    uint64_t comments = 0;
    for (uint64_t* number : {&size, &width, &height, &present, &flags, &comments})
        if (!take_number(message, at, *number)) return false;
    // Undoes the cast to unsigned made when the size was put.
    facts.size = static_cast<int64_t>(size);
    facts.width = width;
    facts.height = height;
    sauce.present = present != 0;
    sauce.flags = static_cast<uint8_t>(flags);
    // The count comes from the message and reserves nothing ahead: comments are added one by one,
    // and the first that cannot be taken ends the loop.
    for (uint64_t i = 0; i < comments; ++i) {
        std::string comment;
        if (!take_text(message, at, comment)) return false;
        sauce.comments.push_back(comment);
    }
    return true;
}
