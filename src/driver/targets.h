// Targets: the table of the picture forms a conversion writes, chosen by the
// target's name, and the one place where a target is written.
#pragma once

#include "pc/screen_view.h"
#include "picture/glyph_font.h"
#include "picture/picture_colours.h"
#include "picture/picture_face.h"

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
    size_t line_count = 25; // the rows a target of rows receives
    PictureColours colours; // how attributes are shown (images and pages)
    std::string title;      // the picture's title (pages)
    GlyphFont font;         // the picture's own glyphs, when it has them (images)
    PictureFace face;       // the PC's font, cells, aspect and scale (images and pages)
};

// One picture form a target can receive.
struct TargetFormat {
    const char* name; // as the user names the form: "png", "pvx", "txt"
    // True when an upper-cased target name asks for this form.
    bool (*names_target)(const char* name);
    // Encodes the picture; false, with a reason, when it cannot.
    bool (*encode)(const ScreenView& picture, const TargetOptions& options, std::string& bytes,
                   const char*& reason);
    CreateFailureMessage create_failure;
    // True when the form holds the whole drawing (the rows that scrolled off
    // the screen, then the screen); false when it holds the screen.
    bool whole_drawing;
};

// The form an upper-cased target name asks for: the first row of the table
// whose name rule holds (the last row, colour-code text, takes every name).
const TargetFormat& choose_target_format(const char* name);
// The form of a name as the user gives it ("png", "pvx", "txt"); null when
// there is none of that name.
const TargetFormat* find_target_format(const char* form);
// The names of the forms, as --to takes them, for a message: "png, pvx or txt".
std::string list_target_forms();
// The kind of image or document that a target name (as typed, any letter
// case) asks for and that no form writes: "JPEG" for a name that ends in
// .jpg; null for any other name.
const char* find_unwritten_form(const char* name);
// Whether a target (as typed) is a regular file that holds ANSI art: ESC [
// in its text, as a text source that the console draws holds it.
bool target_holds_ansi_art(const char* name);
// Writes a picture to a target as its form says, whole or not at all (an
// older target is kept when anything fails); ends the process with the form's
// message when the target cannot be created or written. The target "-" is
// standard output, which a failed write cannot leave as it was: the end is
// then exit code 1, with the cause on standard error.
void write_target(const TargetFormat& format, const char* name, const ScreenView& picture,
                  const TargetOptions& options);
// Writes the screen to a display file; ends the process when it cannot.
void write_display_file(const char* name);
// Writes the top line_count rows of the screen to a colour-code text file;
// ends the process when it cannot.
void write_color_text(const char* name, uint8_t line_count);
