// Targets: the table of the picture forms a conversion writes, chosen by the
// target's name, and the one place where a target is written.
#pragma once

#include "driver/failure.h"
#include "formats/picture/picture.h"
#include "formats/picture/picture_colours.h"
#include "formats/picture/picture_face.h"
#include "formats/picture/png_writer.h"
#include "pc/screen_view.h"

#include <cstddef>
#include <cstdint>
#include <string>

// How a form tells that its target could not be created.
enum class CreateFailureMessage {
    BINARY_FILE, // "Unable to open output file", the user's screen back
    TEXT_FILE,   // "ERROR opening outputfile", over the picture
};

// What an encoder is given besides the picture.
struct TargetOptions {
    size_t line_count = 25;     // the rows a target of rows receives
    bool screen_only = false;   // --screen: the last screen, not the whole drawing
    bool colour_flag = true;    // the display's: false, every cell in attribute 7
    bool ice_colours = false;   // --ice: the blink bit as a bright background
    bool blink = false;         // --blink: the blink bit as blink, whatever the picture asks
    PictureFace face;           // the PC's font, cells, aspect and scale (images and pages)
    bool utf8_text = false;     // colour-code text in UTF-8 (--utf8), not in CP437
    size_t thumbnail_width = 0; // a PNG image as a thumbnail this wide (--thumbnail); 0: whole
    PngCompression png_compression = PngCompression::SMALL; // FAST with --fast
};

// What an encoder gives: the target's bytes; why it could not encode them;
// and what standard error should say of what the form changed to hold the
// picture (empty: nothing).
struct EncodedTarget {
    std::string bytes;
    std::string reason;
    std::string note;
};

// One picture form a target can receive.
struct TargetFormat {
    const char* name; // as the user names the form: "png", "pvx", "txt"
    // True when an upper-cased target name asks for this form.
    bool (*names_target)(const char* name);
    // Encodes the part of the picture that the form holds (the whole drawing
    // or the screen); false, with a reason, when it cannot.
    bool (*encode)(const ScreenView& part, const Picture& picture, const TargetOptions& options,
                   EncodedTarget& encoded);
    CreateFailureMessage create_failure;
    // True when the form holds the whole drawing (the rows that scrolled off
    // the screen, then the screen); false when it holds the screen.
    bool whole_drawing;
    // True when the line count chooses the rows it receives; false when it
    // holds all rows of its part whatever the count (a display file).
    bool counts_lines;
    // What it holds of a picture larger than the screen, for the line that
    // says so: "the display file holds" (its top-left 80 x 25).
    const char* holder;
    // The form as the refusal of a name that no form writes lists it
    // ("display files (.PVX)"), and its place in that list.
    const char* listed_as;
    uint8_t listed_at;
    // Whether the first n bytes of an existing target are what this form
    // writes, so that it may be replaced without --force; and what that is,
    // for the refusal of any other file: "a PNG image".
    bool (*holds_form)(const uint8_t* bytes, size_t n);
    const char* holding;
};

// The form an upper-cased target name asks for: the first row of the table
// whose name rule holds (the last row, colour-code text, takes every name).
const TargetFormat& choose_target_format(const char* name);
// The form of a name as the user gives it ("png", "pvx", "txt", in any
// letter case); null when there is none of that name.
const TargetFormat* find_target_format(const char* form);
// The names of the forms, as --to takes them, for a message: "png, pvx or txt".
std::string list_target_forms();
// The forms as the refusal of an unwritten name lists them: "display files
// (.PVX), PNG, HTML, or colour-code text".
std::string list_target_kinds();
// The kind of image or document that a target name (as typed, any letter
// case) asks for and that no form writes: "JPEG" for a name that ends in
// .jpg; null for any other name, and for one that a form's name rule takes.
const char* find_unwritten_form(const char* name);
// Why a target (as typed) may not be replaced by a form; empty when it may:
// when no regular file is there, the file is empty, or its first bytes are
// what this form writes, or the form that its name asks for. Otherwise the
// refusal says what the file seems to be, in the words of ANSI art's refusal
// for ANSI art.
std::string judge_target_content(const TargetFormat& format, const char* name);
// The part of a picture that a form holds: the whole drawing, or with
// --screen (and for a form of the screen) the screen.
ScreenView choose_target_part(Picture& picture, const TargetFormat& format,
                              const TargetOptions& options);
// How images and pages show a picture's attributes: with the display's
// colour flag, its palette and eight foregrounds, and iCE colours when the
// picture asked for them (--ice and --blink decide instead when given).
PictureColours choose_picture_colours(const Picture& picture, const TargetOptions& options);
// Writes a picture to a target as its form says, whole or not at all (an
// older target is kept when anything fails). The target "-" is standard
// output, which a failed write cannot leave as it was. The failure (not
// created, not written, standard output lost) names the target; `note` gets
// what the encoder says of what it changed (empty: nothing).
Failure write_target(const TargetFormat& format, const char* name, Picture& picture,
                     const TargetOptions& options, std::string& note);
