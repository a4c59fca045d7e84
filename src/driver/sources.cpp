// Sources: every source read into memory once, whatever it is, with its
// SAUCE record; its kind told by the source table and its length held
// against the kind's limits; taken and drawn by its kind's decoder, and
// handed over as a picture.
#include "driver/sources.h"

#include "driver/file_guards.h"
#include "files/files.h"
#include "formats/art/sauce.h"
#include "formats/display/display_file.h"
#include "pc/pc_text.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The most of a pipe or a device that its file image takes.
constexpr int64_t LONGEST_STREAM_IMAGE = 65535;
// The longest buffer of a text, 16 bits: the text and a zero byte.
constexpr int64_t LONGEST_TEXT_BUFFER = 65535;
// The longest text that show mode takes whole as its file image; a longer
// one is refused rather than cut to its length modulo 65,536.
constexpr int64_t LONGEST_SHOWN_TEXT = FILE_IMAGE_MODULUS - 1;
constexpr char SHOWN_TEXT_TOO_LARGE[] = "too large: a text is shown up to 65,535 bytes";

// How much of a file its kind takes, as the mode's rules say: in the forms
// that are the program's own, a text is not held to the PC's buffer.
ReadRule choose_read_rule(const SourceFormat& format, const SourceRules& rules) {
    if (rules.file_image && format.pc_kind) return ReadRule::FILE_IMAGE;
    if (rules.large_texts && format.rule == ReadRule::TEXT_BUFFER) return ReadRule::WHOLE_FILE;
    return format.rule;
}

// How many bytes of a source to read: as far as a kind that is known for
// certain (by --from or a name that decides first) takes it, else as far
// as the longest kind takes; a stream a byte more, to tell that it held more.
int64_t choose_bytes_to_read(const SourceRead& read, const SourceRules& rules, bool regular) {
    const SourceFormat* format = read.format;
    bool certain = format != nullptr && (format == rules.from || format->name_first);
    if (!certain) return longest_source_bytes(rules) + (regular ? 0 : 1);
    switch (choose_read_rule(*format, rules)) {
    case ReadRule::FILE_IMAGE:
        return regular ? read.file_bytes % FILE_IMAGE_MODULUS : LONGEST_STREAM_IMAGE + 1;
    case ReadRule::TEXT_BUFFER:
        return LONGEST_TEXT_BUFFER + 1;
    case ReadRule::WHOLE_FILE:
        break;
    }
    return most_source_bytes(*format, rules) + 1;
}

// Gives a source a zero-filled buffer of `most` bytes and one more (so that
// a text in it ends with a zero byte).
Failure allocate_source_buffer(int64_t most, SourceRead& read) {
    auto buffer_bytes = static_cast<size_t>(std::max<int64_t>(most, 0) + 1);
    read.buffer.reset(static_cast<uint8_t*>(allocate_block(static_cast<uint32_t>(buffer_bytes))));
    read.bytes = read.buffer.get();
    if (read.bytes == nullptr) return fail_source(FailureKind::NO_BUFFER, read, "out of memory");
    std::memset(read.bytes, 0, buffer_bytes);
    read.buffer_bytes = buffer_bytes;
    return Failure{};
}

// Reads up to `most` bytes of the file open on handle into a zero-filled
// buffer a byte longer (so that a text in it ends with a zero byte).
Failure read_into_buffer(int handle, int64_t most, SourceRead& read) {
    Failure failure = allocate_source_buffer(most, read);
    if (failure) return failure;
    int32_t got = most > 0 ? read_file(handle, read.bytes, static_cast<uint32_t>(most)) : 0;
    // Only bytes that were really read are drawn; a short read keeps them.
    read.read_bytes = static_cast<size_t>(std::max(got, 0));
    return Failure{};
}

// Reads a regular file as far as its kind takes it.
Failure read_regular_file(int handle, const SourceRules& rules, SourceRead& read) {
    read.file_bytes = file_length(handle);
    if (read.file_bytes < 0)
        return fail_source(FailureKind::NO_BUFFER, read, last_failure_reason());
    int64_t most = std::min(read.file_bytes, choose_bytes_to_read(read, rules, true));
    return read_into_buffer(handle, most, read);
}

// Reads a pipe, a FIFO or a device to its end, as far as its kind takes it
// and a byte more; its length is what it held.
Failure read_stream(int handle, const SourceRules& rules, SourceRead& read) {
    wait_for_input(handle);
    Failure failure = read_into_buffer(handle, choose_bytes_to_read(read, rules, false), read);
    read.file_bytes = static_cast<int64_t>(read.read_bytes);
    // The renderer looks no further than a text read from a file would let it.
    read.buffer_bytes = std::min(read.buffer_bytes, read.read_bytes + 1);
    return failure;
}

// Why a file image of a file of this length is none, for standard error.
const char* explain_empty_image(int64_t length) {
    if (length == 0) return "the file is empty";
    if (length % FILE_IMAGE_MODULUS == 0) return "its length is a multiple of 65,536 bytes";
    return "out of memory";
}

// Whether a source that show mode reads as its file image is a text: as
// --from says, else when the file does not begin with the display header
// (its file image may be too short to tell).
bool shows_a_text(const SourceRead& read, const SourceRules& rules) {
    if (rules.from != nullptr) return rules.from->kind != SourceKind::DISPLAY_FILE;
    return !has_display_header(read.bytes, static_cast<int32_t>(read.read_bytes));
}

// Holds a source's length against its kind's limits; a display file's file
// image is cut to the file's length modulo 65,536, and a text longer than a
// file image is too large.
Failure check_source_limits(SourceRead& read, const SourceRules& rules) {
    const SourceFormat& format = *read.format;
    int64_t length = read.file_bytes;
    switch (choose_read_rule(format, rules)) {
    case ReadRule::FILE_IMAGE: {
        // A text is shown whole or not at all (the file image of a longer one
        // would be its first length modulo 65,536 bytes).
        if (rules.file_image && length > LONGEST_SHOWN_TEXT && shows_a_text(read, rules))
            return fail_source(FailureKind::TOO_LARGE, read, SHOWN_TEXT_TOO_LARGE);
        if (!read.regular && length > LONGEST_STREAM_IMAGE)
            return fail_source(FailureKind::NO_BUFFER, read,
                               "too large: a pipe or a device is read up to 65,535 bytes");
        auto image = static_cast<size_t>(length % FILE_IMAGE_MODULUS);
        if (image == 0)
            return fail_source(FailureKind::NO_BUFFER, read, explain_empty_image(length));
        read.read_bytes = std::min(read.read_bytes, image);
        return Failure{};
    }
    case ReadRule::TEXT_BUFFER:
        if (length > LONGEST_TEXT_BUFFER) {
            // A file too long to be read whole could have been an XBin too.
            bool beyond_art = rules.from == nullptr && length > longest_source_bytes(rules);
            return fail_source(FailureKind::TOO_LARGE, read,
                               beyond_art ? "too large: a text source is at most 65,534 bytes, "
                                            "and an XBin at most 1,048,576 bytes long"
                                          : format.too_large);
        }
        // The buffer's size is 16 bits: a text of 65,535 bytes cannot be given one.
        if (length > format.most_bytes)
            return fail_source(FailureKind::NO_BUFFER, read, format.too_large);
        return Failure{};
    case ReadRule::WHOLE_FILE:
        if (length > most_source_bytes(format, rules))
            return fail_source(FailureKind::TOO_LARGE, read, explain_too_large(format, rules));
        return Failure{};
    }
    return Failure{};
}

// Refuses a source whose first bytes are those of an image, a sound or a
// video, an archive, a document or a program, none of which a kind reads;
// not where --from or a display file's name gives the kind (a display file
// is checked by its header).
Failure refuse_foreign_kind(const SourceRead& read, const SourceRules& rules) {
    bool named_kind = rules.from != nullptr ||
                      (read.format != nullptr && read.format->kind == SourceKind::DISPLAY_FILE);
    const char* kind = named_kind ? nullptr : find_foreign_kind(read.bytes, read.read_bytes);
    if (kind == nullptr) return Failure{};
    char reason[256];
    std::snprintf(reason, sizeof reason,
                  "refused: the source is %s by its first bytes; sources are display files "
                  "(.PVX), colour-code text, ANSI art, binary text (.BIN) and XBin",
                  kind);
    return fail_source(FailureKind::FOREIGN_SOURCE, read, reason);
}

// Tells what a source read is: refused when it is of a foreign kind; its
// SAUCE record, its kind, and its length held against the kind's limits.
Failure tell_read_source(SourceRead& read, const SourceRules& rules) {
    Failure failure = refuse_foreign_kind(read, rules);
    if (failure) return failure;
    read.sauce = read_sauce(read.bytes, read.read_bytes,
                            static_cast<size_t>(std::max<int64_t>(read.file_bytes, 0)));
    read.format = choose_source_format(read, rules);
    return check_source_limits(read, rules);
}

} // namespace

int open_source(const char* name) {
    return std::strcmp(name, "-") == 0 ? open_standard_input() : open_read_binary(name);
}

Failure read_source(int handle, const char* name, const SourceRules& rules, SourceRead& read) {
    read = SourceRead{};
    read.name = name;
    read.format = choose_source_format(read, rules); // as far as --from or a name tells it
    if (handle < 0) {
        Failure failure = fail_source(FailureKind::NOT_OPENED, read, last_failure_reason());
        failure.error_number = last_error_number();
        return failure;
    }
    read.regular = is_regular_file(handle);
    read.named = read.regular && !names_standard_input(name);
    Failure failure =
        read.regular ? read_regular_file(handle, rules, read) : read_stream(handle, rules, read);
    close_file(handle);
    if (failure) return failure;
    return tell_read_source(read, rules);
}

Failure read_source_from(const char* name, int64_t length, const ReadSourceBytes& read_bytes,
                         const SourceRules& rules, SourceRead& read) {
    read = SourceRead{};
    read.name = name;
    read.format = choose_source_format(read, rules); // as far as --from or a name tells it
    read.regular = true;
    read.named = true;
    read.file_bytes = length;
    int64_t most = choose_bytes_to_read(read, rules, length >= 0);
    if (length >= 0) most = std::min(most, length);
    Failure failure = allocate_source_buffer(most, read);
    if (failure) return failure;
    bool longer = false;
    std::string reason;
    int64_t got =
        read_bytes(read.bytes, static_cast<size_t>(std::max<int64_t>(most, 0)), longer, reason);
    if (got < 0) return fail_source(FailureKind::PACK_UNREAD, read, reason);
    read.read_bytes = static_cast<size_t>(got);
    // A length that the bytes belie: what they held, a byte more when there was more.
    if (length < 0 || (longer && got >= length)) read.file_bytes = got + (longer ? 1 : 0);
    return tell_read_source(read, rules);
}

Failure open_and_read_source(const char* name, const SourceRules& rules, SourceRead& read) {
    return read_source(open_source(name), name, rules, read);
}

Failure take_source(SourceRead& read, const SourceRules& rules, Picture& picture) {
    return read.format->take(read, rules, picture);
}

void draw_source(SourceRead& read, size_t drawn_before, size_t bytes, const SourceRules& rules,
                 Picture& picture) {
    if (drawn_before == 0 && rules.keeps_drawing && rules.keeps_screen_rows) {
        ScreenGeometry screen = get_screen_geometry();
        size_t most_rows =
            choose_kept_rows(choose_drawing_cells(read), screen.columns, screen.rows);
        // Each byte of a text scrolls the screen once at most.
        start_keeping_scrolled_rows(std::min(read.read_bytes, most_rows), most_rows);
    }
    read.format->draw(read, drawn_before, std::min(bytes, read.length), rules, picture);
}

Failure fail_drawing_too_large(const SourceRead& read) {
    if (choose_drawing_cells(read) == MOST_DRAWING_CELLS)
        return fail_source(FailureKind::TOO_LARGE, read,
                           "too large: the whole drawing passes 5,242,880 cells (65,536 rows of 80 "
                           "columns)");
    return fail_source(FailureKind::TOO_LARGE, read,
                       "too large: the whole drawing of a text of more than 65,534 bytes passes "
                       "262,144 cells");
}

DrawingSoFar look_at_drawing(const SourceRead& read) {
    if (const OwnDrawing* own = read.own_drawing.get())
        return DrawingSoFar{&own->kept_rows.cells, own->screen.view, own->screen.cursor_column,
                            own->screen.cursor_row};
    ScreenGeometry geometry = get_screen_geometry();
    return DrawingSoFar{&kept_scrolled_rows().cells, screen_view(), geometry.cursor_column,
                        geometry.cursor_row};
}

void give_back_drawing_room(Picture& picture) {
    keep_scrolled_rows_room(std::move(picture.cells));
    picture.cells.clear();
}

void finish_picture(Picture& picture) {
    picture.screen = screen_view();
    KeptRows kept = take_scrolled_rows();
    if (picture.own_size) return;
    if (picture.text_drawing) {
        take_drawing(picture, picture.screen, std::move(kept), *get_text_screen().true_colours);
        return;
    }
    // A display file and the screen hold the screen as it stands.
    ScreenView screen = picture.screen;
    picture.cells.assign(screen.cells, screen.cells + 2 * view_cells(screen));
    picture.columns = screen.columns;
    picture.rows = screen.rows;
}
