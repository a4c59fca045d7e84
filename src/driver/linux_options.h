// The command line's Linux conventions, beside the PC's forms: options that
// begin with "--" (and -h, -V), answered or noted before the program touches
// the screen or a file, and taken out of the arguments the PC's forms see;
// "-" for standard input and output; and the refusals of a command line that
// a wildcard or a typing slip made, before anything is touched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A command line read: its options, and the PC's arguments.
struct CommandLine {
    // The program's name, then the arguments that are not options, in their
    // order (the strings of argv itself, so that start-up can upper-case them
    // in place).
    std::vector<char*> arguments;
    bool print = false;                // --print: the picture to standard output as text
    bool info = false;                 // --info: what a file's SAUCE record says
    bool screen_only = false;          // --screen: the last screen, not the whole drawing
    bool ice_colours = false;          // --ice: the blink bit as a bright background
    bool blink = false;                // --blink: the blink bit as blink, whatever SAUCE says
    const char* target_form = nullptr; // --to FORM: the target's form, whatever its name
    const char* source_form = nullptr; // --from KIND: every source's kind, whatever it holds
    bool force = false;                // --force: a target that holds ANSI art may be replaced
    bool cp437 = false;                // --cp437: every text read as CP437
    bool utf8 = false;                 // --utf8: every text read as UTF-8
    bool view = false;                 // --view: the files in the viewer
    const char* baud = nullptr;        // --baud N: the viewer plays them at N bits a second
    bool batch = false;                // --batch: each source into a target named after it
    const char* out_folder = nullptr;  // --out FOLDER: where a batch puts its targets
    bool keep_extension = false;       // --keep-extension: art.ans into art.ans.png
    bool tree = false; // --tree: the sources' (and members') folders mirrored under --out
    const char* from_list = nullptr; // --from-list FILE: a batch's sources, one a line
    bool null_separated = false;     // -0, --null: the list's names end with a zero byte
    const char* jobs = nullptr;      // -j, --jobs N: a batch's workers
    bool skip_done = false;          // --skip-done: a target newer than its source is kept
    const char* catalogue = nullptr; // --catalogue FILE: a batch's facts into an SQLite file
    bool json = false;               // --json: --info as one JSON object a source
    const char* thumbnail = nullptr; // --thumbnail WIDTH: a PNG thumbnail that wide
    // How images and pages draw the cells, and how the terminal shows colours.
    const char* font = nullptr;    // --font NAME: the PC's font, by SAUCE's names
    bool eight_dots = false;       // --8: 8-dot cells
    bool nine_dots = false;        // --9: 9-dot cells (the VGA's 720 x 400)
    const char* aspect = nullptr;  // --aspect dos|square
    const char* scale = nullptr;   // --scale N: every pixel N x N (1 to 4)
    bool embed_font = false;       // --embed-font: an HTML page carries its font
    bool fast = false;             // --fast: PNG images compressed faster, a little larger
    const char* palette = nullptr; // --palette pc|ansi: the terminal's colours
    const char* columns = nullptr; // --columns N: the width of ANSI art and binary text
    // No terminal shows the help screen: the forms that would show it write
    // the usage on standard error instead (set by the program's entry).
    bool help_as_usage = false;
};

// Reads the options of a command line. Answers --help (-h: the usage on
// standard output) and --version (-V), each ending the process with exit
// code 0; refuses an unknown option, an option without its value and a
// command line that cannot be run or that would replace what the user did
// not mean to (a message on standard error, exit code 1). Every option may
// stand anywhere, and --to takes its value as "--to FORM" or "--to=FORM";
// "--" ends the options, so that the arguments after it are names however
// they begin.
CommandLine read_command_line(int argc, char** argv);
// A message with its first %s the name and its second the other, each with
// its control characters shown as '?'.
std::string fill_in_names(const char* message, const char* name, const char* other = "");
// Whether standard output carries the picture: --print, or the target "-".
bool writes_standard_output(const CommandLine& line);
// Why a conversion may not replace its target (as typed), unless --force is
// given: it holds what the form written (--to's, or its name's) does not
// write (judge_target_content); empty when it may. A target that is its
// source is refused in other words.
std::string refuse_replaced_target(const CommandLine& line, const char* source, const char* target);
// The most workers of a batch.
constexpr unsigned MOST_JOBS = 1024;
// The count of workers that --jobs gives: digits alone, from 1 to MOST_JOBS;
// 0 for any other text.
unsigned read_job_count(const char* text);
// The width that --columns gives: digits alone, from 1 to MOST_ART_COLUMNS;
// 0 without it and for any other text.
size_t read_column_count(const char* text);
// The width that --thumbnail gives: digits alone, 1 to 4,096 pixels; 0
// without it or for any other text.
size_t read_thumbnail_width(const char* text);
// The scale that --scale gives: 1 to 4; 1 without it, 0 for any other text.
size_t read_scale(const char* text);
// Whether the terminal is to show the PC's own colours as 24-bit SGR:
// --palette pc or ansi when given, else whether COLORTERM is truecolor or
// 24bit.
bool wants_pc_colours(const CommandLine& line);
// The usage that --help prints.
std::string usage_text();
// The viewer's keys, as the usage lists them: a heading and a line for each.
std::string viewer_key_list();
// The bits a second at which the viewer plays its files (--baud); 0: at once.
uint32_t viewer_baud_rate(const CommandLine& line);
