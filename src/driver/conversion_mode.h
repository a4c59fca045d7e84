// Conversion mode: a source drawn on the screen, then captured into a target.
#pragma once

#include "driver/failure.h"
#include "driver/linux_options.h"
#include "driver/source_facts.h"
#include "driver/source_formats.h"
#include "driver/targets.h"
#include "formats/picture/picture.h"

#include <cstddef>
#include <cstdint>

// One conversion, as start-up holds it.
struct Conversion {
    const char* source = nullptr;     // upper-cased; SCREEN the screen, "-" standard input
    const char* target = nullptr;     // upper-cased; "-" standard output
    const char* line_count = nullptr; // LINES, or null
    const CommandLine* line = nullptr;
    bool colour_display = true; // the colour flag of display-file sources and of images
    // A source read already (a member of a pack), drawn in place of `source`
    // (which names it); null: `source` is opened and read.
    SourceRead* read = nullptr;
    // A PNG thumbnail of --thumbnail's width written beside the target (a
    // batch's); null: with --thumbnail, the target itself is one.
    const char* thumbnail = nullptr;
    // Where the source's facts go (a batch's catalogue); null: nowhere.
    SourceFacts* facts = nullptr;
};

// How a conversion (print and info mode, a batch) tells, takes and draws its
// sources: --from and the reading of texts as the command line asks; a name
// that holds .PVX is a display file, a source without a name of its own is
// told by its bytes, a text is ANSI text unless it is colour-code text;
// display files in the display's colour flag, colour-code text and art in
// colour, a display file over the screen. Show mode and the viewer start
// from these rules too.
SourceRules choose_conversion_rules(const CommandLine& line, bool colour_display);
// Draws a conversion's source (an upper-cased name) on the screen, cursor
// hidden and text attribute 15, and gives its picture: a display file over
// the screen, the screen as it is (SCREEN), any other kind on the cleared
// screen (art its top-left corner). The failure when it cannot be drawn (or
// is the screen of a terminal whose screen cannot be read).
Failure draw_conversion_source(const char* source, const SourceRules& rules, Picture& picture);
// Takes a source read, and draws it as draw_conversion_source does.
Failure draw_read_source(SourceRead& read, const SourceRules& rules, Picture& picture);
// Converts a source into its target up to the hold: draws the source,
// writes the target in the form that its name (or --to) asks for, and tells
// on standard error what a form of the screen took of a larger picture.
// The failure when the source cannot be drawn or the target not written.
Failure convert_source(const Conversion& conversion);
// Converts argv[1] into argv[2] (argv[3] the optional line count), holds the
// picture and ends the process; a failure ends it with its message.
[[noreturn]] void run_conversion(int argc, char** argv, bool colour_display,
                                 const CommandLine& line);
// The rows a target of rows receives of a picture of `rows` rows: all rows
// when the count is absent (null), 0, or above them after its low eight
// bits are taken.
size_t choose_line_count(const char* count_argument, size_t rows);
// The options of a target from the command line: --screen, --ice, --blink,
// and the display's colour flag.
TargetOptions choose_target_options(const CommandLine& line, bool colour_display);
// How images and pages draw a source's cells: the font --font names, else
// the one its SAUCE record names, in its code page where that has glyphs of
// the font's size here (one that is not known, or in a code page without
// them, told on standard error under the source's name, the VGA's or code
// page 437 used; the record's only where `tells_sauce_font`); 8- or
// 9-dot cells as --8 or --9, else the record's letter spacing, says; the
// aspect as --aspect, else the record's aspect ratio, says; the scale.
PictureFace choose_picture_face(const char* source, const CommandLine& line,
                                const SauceRecord& sauce, bool tells_sauce_font);
