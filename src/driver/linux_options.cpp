// The command line's Linux conventions, answered before the program starts:
// nothing is drawn, nothing is written, and nothing waits.
#include "driver/linux_options.h"

#include "driver/source_formats.h"
#include "driver/targets.h"
#include "files/files.h"
#include "formats/picture/thumbnail.h"
#include "pc/pc.h"
#include "text/cp437.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#ifndef VORTANEX_VERSION
#define VORTANEX_VERSION "unknown"
#endif

namespace {

// The usage; FORMS stands for the forms of --to.
constexpr const char USAGE[] =
    "Usage: vortanex FILE /c                 show FILE in colour until a key is pressed\n"
    "       vortanex FILE /m                 show FILE in monochrome until a key is pressed\n"
    "       vortanex SOURCE TARGET [LINES]   draw SOURCE, capture the screen into TARGET\n"
    "       vortanex --to FORM SOURCE - [LINES]\n"
    "                                        the same, into standard output\n"
    "       vortanex --print SOURCE [LINES]  draw SOURCE, print the picture as coloured text\n"
    "       vortanex --info SOURCE           tell what SOURCE's SAUCE record says\n"
    "       vortanex --info --json SOURCE... the facts of each SOURCE, a line of JSON each\n"
    "       vortanex --view [--baud N] FILE...\n"
    "                                        look through FILEs in the terminal\n"
    "       vortanex --batch --to FORM [--out FOLDER] SOURCE...\n"
    "                                        convert each SOURCE into a target named after it\n"
    "       vortanex                         show the help screen until a key is pressed\n"
    "       vortanex --help | -h | --version | -V\n"
    "\n"
    "Options:\n"
    "  --to FORM   write TARGET as FORM whatever its name: FORMS\n"
    "  --from KIND read every SOURCE as KIND whatever its name: KINDS\n"
    "  --force     replace a TARGET that holds other than its form writes\n"
    "  --cp437     read every text as CP437, also one that is valid UTF-8\n"
    "  --utf8      read every text as UTF-8, also one that is not valid UTF-8, and\n"
    "              write colour-code text in UTF-8 (LF line ends; 00 as U+2400);\n"
    "              with --cp437, read as CP437 and write colour-code text in UTF-8\n"
    "  --thumbnail WIDTH  a PNG TARGET as a thumbnail WIDTH pixels wide (1 to 4096),\n"
    "              each pixel the average of what it covers; in a batch, NAME.thumb.png\n"
    "              beside each target\n"
    "  -h, --help  this text        -V, --version  the version\n"
    "\n"
    "Show mode draws a file that begins with the display header as a display file,\n"
    "ANSI art through the console's ANSI driver, any other file as colour-code\n"
    "text. In a conversion a SOURCE whose name contains .PVX is a display file;\n"
    "SCREEN is the screen as it was at start (on a Linux console, in tmux, or with\n"
    "no terminal at all); any other file is colour-code text when it begins with @\n"
    "and holds no ESC [, and ANSI text otherwise (a SAUCE record at its end is\n"
    "never drawn). A TARGET whose name ends in .PNG receives a PNG image, one that\n"
    "ends in .HTML or .HTM an HTML page, one whose name contains .PVX a display\n"
    "file, any other colour-code text: LINES rows from the top when LINES is given.\n"
    "Images, pages and --print hold the whole drawing of a text: the rows that\n"
    "scrolled off, then the screen, down to the last row not blank on black (an\n"
    "animation: what stands after its last clear or cursor home); display files\n"
    "and colour-code text hold the screen. A SOURCE - is\n"
    "standard input, a TARGET - standard output (with --to). A SOURCE without a\n"
    "name of its own (standard input, a pipe, a FIFO) is also a display file when\n"
    "it begins with the display header, and binary text when its SAUCE record says\n"
    "so; --from gives every SOURCE its kind. A text in UTF-8 (one with box\n"
    "drawing, blocks, arrows or accented words, not a SAUCE record's CP437) is read\n"
    "as UTF-8, any other as CP437; a line ends with CR LF or LF.\n"
    "Binary text (a SOURCE whose name ends in .BIN) and XBin (one that begins with\n"
    "XBIN and 1A, whatever its name) go whole into images, pages and --print, at\n"
    "their own width; display files, colour-code text and show mode get their\n"
    "top-left 80 x 25. So do PCBoard (.PCB, or a text with @X and two hex digits\n"
    "where no name rule speaks), ArtWorx (.ADF), iCE Draw (.IDF) and TundraDraw\n"
    "(.TND), whose colours of 24 bits images, pages and --print show, and the\n"
    "others the nearest PC colours; and ANSI art whose SAUCE record gives a\n"
    "width other than 80, or a font of 50 or 43 rows (IBM VGA50, IBM EGA43): it\n"
    "is drawn on a console of that size. ANSI text may hold the colour codes of\n"
    "today's terminals (38;5;n, 38;2;r;g;b, 90-97, 100-107 and their\n"
    "backgrounds). A text SOURCE may be 65,534 bytes long, or 4 MiB for images,\n"
    "pages, --print and --view.\n"
    "Names with the extension .COM, .EXE, .ZIP, .ARJ, .LZH, .SDN, .DLL, .OVR or .OVL\n"
    "are refused, and so are a target that is the source itself, one that holds\n"
    "other than its form writes (unless --force: a display file, a PNG, a page of\n"
    "VORTANEX's or colour-code text; an empty file is replaced), an image or\n"
    "document name that VORTANEX does not write, a SOURCE that is an image, an\n"
    "archive or a document by its first bytes, and LINES that is not a number.\n"
    "\n"
    "Options:\n"
    "  --screen   the last screen alone, not the whole drawing\n"
    "  --ice      the blink bit as a bright background (iCE colours)\n"
    "  --blink    the blink bit as blink, whatever the art's SAUCE record says\n"
    "  --font NAME  the PC's font of images and pages, by SAUCE's names: IBM VGA\n"
    "             (8 x 16, the default), IBM VGA50 (8 x 8, 50 rows), IBM EGA\n"
    "             (8 x 14) or IBM EGA43 (8 x 8, 43 rows), perhaps with a code page\n"
    "             (IBM VGA 850): 737, 775, 850, 852, 855, 857, 858, 860 to 863,\n"
    "             865, 866, 869, 872 and MIK draw their glyphs, and pages and\n"
    "             --print write their characters\n"
    "  --9, --8   9-dot cells (the VGA's 720 x 400, the line drawing joined across\n"
    "             the ninth column) or 8-dot cells (the default)\n"
    "  --aspect dos|square  dos: as the PC's 4:3 screen showed it (720 x 400 as\n"
    "             720 x 540); square pixels are the default\n"
    "             (without --font, --9, --8 or --aspect, the SAUCE record decides)\n"
    "  --columns N  ANSI art drawn N columns wide, binary text taken as N columns\n"
    "             (1 to 1024), whatever the SAUCE record says\n"
    "  --scale N  every pixel of an image or a page N x N (1 to 4)\n"
    "  --embed-font  an HTML page carries its font, to look the same anywhere\n"
    "  --fast     PNG images (and thumbnails) compressed faster, into files a few\n"
    "             per cent larger\n"
    "  --palette pc|ansi  the PC's own colours on the terminal (24-bit) or the\n"
    "             terminal's sixteen; by default pc where COLORTERM is truecolor\n"
    "  --         the arguments after it are names, however they begin\n"
    "\n"
    "The viewer (--view) shows each FILE whole, drawn as a conversion draws it, from\n"
    "the terminal's top-left corner, with a status row below as wide as the\n"
    "terminal: the file's name, its SAUCE title, author and group, the rows shown\n"
    "and the file's place in the list. A FILE that is a folder stands for its art\n"
    "files (.ANS, .ASC, .ICE, .DIZ, .NFO, .TXT, .PVX, .BIN, .XB, .PCB, .ADF, .IDF,\n"
    ".TND), by name, hidden ones left out. A file that cannot be read is skipped,\n"
    "its reason shown. --baud N plays each file as it would arrive at N bits a\n"
    "second (10 bits a byte; 0: at once); q or Esc leaves, another key shows the\n"
    "rest at once. The exit status is 1 when a file could not be read.\n"
    "Keys of the viewer:\n"
    "  Up, Down, k, j     a row up or down (the mouse wheel: three rows)\n"
    "  PgUp, PgDn         a screen up or down (also b and Space)\n"
    "  Home, End, g, G    the top or the bottom of the drawing\n"
    "  <, >               half a screen left or right, where the terminal is narrow\n"
    "  n, Right           the next file\n"
    "  p, Left            the previous file\n"
    "  i                  iCE colours on or off\n"
    "  s                  the status row hidden or shown\n"
    "  l                  the list of the files (a pack's members), to pick one\n"
    "  h, ?               this list of keys, until a key\n"
    "  q, Esc             leave\n"
    "\n"
    "Batch options (with --batch):\n"
    "  --out FOLDER      put the targets in FOLDER, not beside their sources (FOLDER\n"
    "                    is made when missing; its parent folder must exist)\n"
    "  --tree            with --out: each source's folders mirrored under FOLDER,\n"
    "                    made as needed (a leading / left out, each .. as __), and\n"
    "                    a pack's members in their own folders under its folder\n"
    "  --keep-extension  name each target SOURCE.FORM (art.ans.png), not with its\n"
    "                    extension replaced (art.png)\n"
    "  --from-list FILE  read the sources from FILE (- standard input), one a line\n"
    "  -0, --null        the names in that list end with a zero byte (find -print0)\n"
    "  -j, --jobs N      convert in N workers (by default one for each processor)\n"
    "  --skip-done       keep each target that is newer than its source (a pack's\n"
    "                    member: than its time in the pack)\n"
    "  --catalogue FILE  the facts of each source converted, with its target, into\n"
    "                    the SQLite database FILE (table art)\n"
    "\n"
    "Packs: --view, --info and --batch take a pack (.ZIP, .LZH, .LHA, .7Z, .TAR and\n"
    "a tar compressed, .RAR, .CAB; not .ARJ) as a folder of its members, in the\n"
    "pack's order: those named as the art files above, each named PACK:MEMBER;\n"
    "the others are skipped, with a count. Nothing is unpacked to disk. A batch\n"
    "writes them into FOLDER/PACK/ (with --tree in the members' own folders); a\n"
    "member named with .., an absolute path or a control character is refused.\n"
    "A pack of more than 65,536 members, or one that unpacks to more than 100\n"
    "times the bytes read (past 64 MiB), is refused.\n"
    "\n"
    "Examples:\n"
    "  vortanex title.pvx /c            show a display file in colour\n"
    "  vortanex menu.txt /m             show colour-code text in monochrome\n"
    "  vortanex art.ans /c              show ANSI art\n"
    "  vortanex art.ans art.pvx         turn ANSI art into a display file\n"
    "  vortanex art.pvx art.txt         turn a display file into colour-code text\n"
    "  vortanex art.ans art.png         turn ANSI art into a PNG image, whole\n"
    "  vortanex art.ans art.html        turn ANSI art into a web page\n"
    "  vortanex art.bin art.png         turn binary text into a PNG image, whole\n"
    "  vortanex --print art.ans | less -R   page through a picture as coloured text\n"
    "  vortanex --info art.ans          who made the art, and when\n"
    "  vortanex --view *.ans            look through a folder of art\n"
    "  vortanex --view --baud 2400 art.ans   watch it arrive as over a modem\n"
    "  cat art.ans | vortanex --to png - - >art.png   from a pipe into a pipe\n"
    "  cat art.bin | vortanex --from bin - art.png   binary text from a pipe\n"
    "  vortanex --batch --to png --out thumbs *.ans   every art file into thumbs/\n"
    "  vortanex --batch --to png --out t --tree */*.ans   each folder mirrored in t/\n"
    "  vortanex --batch --to png --out gallery --thumbnail 160 --catalogue art.sqlite\n"
    "           packs/*.zip             a gallery of packs, with thumbnails and a catalogue\n"
    "  vortanex --view pack.zip         look through a pack's members\n"
    "  vortanex SCREEN shot.txt 10      capture the top ten rows of the screen\n"
    "  vortanex                         the help screen\n"
    "\n"
    "Exit status: 0 when the target is written, after the key in show mode, and\n"
    "when a 40-column text mode is refused; 1 for every other refusal and error,\n"
    "and after the help screen (with no terminal the help screen is this text, on\n"
    "standard error). Each failure names its file and cause on standard error. The\n"
    "manual page, vortanex(1), tells every detail.\n";

// Writes a text to a stream and ends the process.
[[noreturn]] void answer(std::FILE* stream, const char* text, int code) {
    bool whole = std::fputs(text, stream) >= 0 && std::fflush(stream) == 0;
    if (!whole && stream == stdout) {
        // The usage or the version lost (a full disk, no standard output).
        std::fprintf(stderr, "vortanex: standard output: %s\n", std::strerror(errno));
        std::exit(1);
    }
    std::exit(code);
}

// A text with no byte that could act on a terminal: its controls, and its
// bytes that are no part of a whole, shortest-form UTF-8 character, as '?'.
std::string shown_safely(const char* text) {
    return mask_unsafe_bytes(text, std::strlen(text), false);
}

// Refuses a command line: the message (its first %s the argument, its
// second the other) on standard error, exit code 1, with no control byte of
// an argument reaching a terminal.
[[noreturn]] void refuse(const char* message, const char* argument, const char* other = "") {
    answer(stderr, fill_in_names(message, argument, other).c_str(), 1);
}

// Refuses a command line of a known form whose arguments are not all used.
[[noreturn]] void refuse_extra_arguments() {
    answer(stderr, "vortanex: too many arguments: a wildcard may have matched several files\n", 1);
}

// One option: its long name, its short name (0: none), and the flag it sets
// or the value it takes of the command line.
struct Option {
    const char* name;
    char short_name;
    bool CommandLine::*flag = nullptr;
    const char* CommandLine::*value = nullptr;
};

// The options that start a run or change one; --help and --version are
// answered at once.
constexpr Option OPTIONS[] = {
    {"--print", 0, &CommandLine::print},
    {"--info", 0, &CommandLine::info},
    {"--screen", 0, &CommandLine::screen_only},
    {"--ice", 0, &CommandLine::ice_colours},
    {"--blink", 0, &CommandLine::blink},
    {"--to", 0, nullptr, &CommandLine::target_form},
    {"--from", 0, nullptr, &CommandLine::source_form},
    {"--force", 0, &CommandLine::force},
    {"--cp437", 0, &CommandLine::cp437},
    {"--utf8", 0, &CommandLine::utf8},
    {"--view", 0, &CommandLine::view},
    {"--baud", 0, nullptr, &CommandLine::baud},
    {"--batch", 0, &CommandLine::batch},
    {"--out", 0, nullptr, &CommandLine::out_folder},
    {"--keep-extension", 0, &CommandLine::keep_extension},
    {"--tree", 0, &CommandLine::tree},
    {"--from-list", 0, nullptr, &CommandLine::from_list},
    {"--null", '0', &CommandLine::null_separated},
    {"--jobs", 'j', nullptr, &CommandLine::jobs},
    {"--skip-done", 0, &CommandLine::skip_done},
    {"--catalogue", 0, nullptr, &CommandLine::catalogue},
    {"--json", 0, &CommandLine::json},
    {"--thumbnail", 0, nullptr, &CommandLine::thumbnail},
    {"--font", 0, nullptr, &CommandLine::font},
    {"--8", 0, &CommandLine::eight_dots},
    {"--9", 0, &CommandLine::nine_dots},
    {"--aspect", 0, nullptr, &CommandLine::aspect},
    {"--scale", 0, nullptr, &CommandLine::scale},
    {"--embed-font", 0, &CommandLine::embed_font},
    {"--fast", 0, &CommandLine::fast},
    {"--palette", 0, nullptr, &CommandLine::palette},
    {"--columns", 0, nullptr, &CommandLine::columns},
};

// The option an argument names: "--name", "--name=value" for an option that
// takes a value, or "-x" for its short name.
const Option* find_option(const char* argument) {
    for (const Option& option : OPTIONS) {
        size_t length = std::strlen(option.name);
        if (std::strncmp(argument, option.name, length) == 0 &&
            (argument[length] == '\0' || (option.value != nullptr && argument[length] == '=')))
            return &option;
        if (option.short_name != 0 && argument[0] == '-' && argument[1] == option.short_name &&
            argument[2] == '\0')
            return &option;
    }
    return nullptr;
}

// Whether an argument asks for the usage, or the version.
bool asks_for(const char* argument, const char* name, const char* short_name) {
    return std::strcmp(argument, name) == 0 || std::strcmp(argument, short_name) == 0;
}

// Whether an argument is a number as LINES is written: leading blanks, one
// sign, and digits to its end.
bool is_line_count(const char* argument) {
    const char* p = argument;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    if (*p == '+' || *p == '-') ++p;
    if (*p < '0' || *p > '9') return false;
    while (*p >= '0' && *p <= '9')
        ++p;
    return *p == '\0';
}

// Whether an argument that is no option looks like one: it begins with -
// and is neither standard input's - nor a (negative) number, as LINES is.
bool is_unknown_option(const char* argument) {
    return argument[0] == '-' && argument[1] != '\0' && !is_line_count(argument);
}

// Refuses LINES that is not a number: most often a file name that a
// wildcard matched.
void check_line_count(const char* argument) {
    if (!is_line_count(argument))
        refuse("vortanex: %s: LINES is not a number; a wildcard may have matched several "
               "files\n",
               argument);
}

// Whether a command line is the PC's conversion form: a second argument of
// more than two characters, or standard output.
bool is_conversion(const CommandLine& line) {
    return !line.print && !line.info && !line.view && !line.batch && line.arguments.size() > 2 &&
           (std::strlen(line.arguments[2]) > 2 || names_standard_stream(line.arguments[2]));
}

// Whether a conversion's target names its source: the same name in any
// letter case, or the same file (which start-up refuses in its own words).
bool target_names_source(const char* source, const char* target) {
    if (names_standard_stream(source) || names_standard_stream(target)) return false;
    return equal_ignoring_case(source, target) ||
           (!equal_ignoring_case(source, "SCREEN") && names_same_file(source, target));
}

// Refuses a conversion that would write what the user did not mean to: a
// target that holds what its form does not write (unless --force), a name of an image or a
// document that no form writes, standard output without its form.
void check_conversion_target(const CommandLine& line) {
    const char* source = line.arguments[1];
    const char* target = line.arguments[2];
    if (names_standard_stream(target) && line.target_form == nullptr)
        refuse("vortanex: %s: standard output as TARGET needs --to FORM, one of %s\n", target,
               list_target_forms().c_str());
    // The bytes of a picture file would garble the terminal, or drive it.
    if (names_standard_stream(target) && ::isatty(STDOUT_FILENO) == 1)
        refuse("vortanex: %s: standard output is a terminal; --print shows the picture there\n",
               target);
    if (names_standard_stream(target)) return;
    const char* unwritten = line.target_form == nullptr ? find_unwritten_form(target) : nullptr;
    if (unwritten != nullptr) {
        // The forms that are written, as the table lists them.
        std::string message = "vortanex: %s: cannot write %s; targets are %s\n";
        message.replace(message.rfind("%s"), 2, list_target_kinds());
        refuse(message.c_str(), target, unwritten);
    }
    std::string refusal = refuse_replaced_target(line, source, target);
    if (!refusal.empty()) refuse(("vortanex: %s: " + refusal + "\n").c_str(), target);
}

// Whether --baud's value is a rate: digits alone, at most 4,294,967,295.
bool is_baud_rate(const char* value) {
    if (*value == '\0') return false;
    uint64_t rate = 0;
    for (const char* c = value; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return false;
        rate = rate * 10 + static_cast<uint64_t>(*c - '0');
        if (rate > UINT32_MAX) return false;
    }
    return true;
}

// Refuses the viewer's options where they cannot be run: another form with
// it, no FILE, --baud without the viewer or without a rate.
void check_view_form(const CommandLine& line) {
    if (line.baud != nullptr && !line.view)
        refuse("vortanex: %s: given without --view; vortanex --help tells the forms\n", "--baud");
    if (line.baud != nullptr && !is_baud_rate(line.baud))
        refuse("vortanex: %s: --baud takes a whole number of bits a second (0: at once)\n",
               line.baud);
    if (!line.view) return;
    const char* other = line.print         ? "--print"
                        : line.info        ? "--info"
                        : line.batch       ? "--batch"
                        : line.target_form ? "--to"
                                           : nullptr;
    if (other != nullptr)
        refuse("vortanex: %s and --view are two forms; give one of them\n", other);
    if (line.arguments.size() < 2)
        refuse("vortanex: %s: no SOURCE given; vortanex --help tells the forms\n", "--view");
}

// Refuses a batch that cannot be run as given: another form beside it, no
// form for its targets, no source, standard input as a source, a list's
// separator without the list, a count of workers that is none, --tree
// without --out, a folder for the targets that is not there and cannot be
// made.
void check_batch_form(const CommandLine& line) {
    if (line.print || line.info)
        refuse("vortanex: --batch and %s are two forms; give one of them\n",
               line.print ? "--print" : "--info");
    if (line.target_form == nullptr)
        refuse("vortanex: %s: needs --to FORM, one of %s\n", "--batch",
               list_target_forms().c_str());
    if (line.arguments.size() < 2 && line.from_list == nullptr)
        refuse("vortanex: %s: no SOURCE given; vortanex --help tells the forms\n", "--batch");
    for (size_t i = 1; i < line.arguments.size(); ++i)
        if (names_standard_stream(line.arguments[i]))
            refuse("vortanex: %s: a batch names each target after its source, and standard input "
                   "has no name; ./- is a file of that name\n",
                   line.arguments[i]);
    if (line.null_separated && line.from_list == nullptr)
        refuse("vortanex: %s: given without --from-list; vortanex --help tells the forms\n", "-0");
    if (line.jobs != nullptr && read_job_count(line.jobs) == 0)
        refuse("vortanex: %s: --jobs takes a number of workers from 1 to 1024\n", line.jobs);
    if (line.tree && line.out_folder == nullptr)
        refuse("vortanex: %s: needs --out FOLDER, under which the sources' folders are "
               "mirrored\n",
               "--tree");
    std::string reason;
    bool missing = false;
    if (line.out_folder != nullptr && *line.out_folder == '\0')
        refuse("vortanex: %s: --out needs a folder that exists: %s\n", line.out_folder,
               std::strerror(ENOENT));
    // A folder that is missing is made as the batch starts.
    if (line.out_folder != nullptr && !reaches_target_folder(line.out_folder, reason, &missing)) {
        // A link on its way that the link rule refuses, or no folder there.
        if (reason.rfind("refused", 0) == 0)
            refuse("vortanex: %s: --out %s\n", line.out_folder, reason.c_str());
        if (missing)
            refuse("vortanex: %s: --out is made when missing, but its parent folder must "
                   "exist: %s\n",
                   line.out_folder, reason.c_str());
        refuse("vortanex: %s: --out needs a folder that exists: %s\n", line.out_folder,
               reason.c_str());
    }
}

// Refuses the options of a batch given without --batch.
void refuse_batch_options(const CommandLine& line) {
    const char* given = line.out_folder != nullptr  ? "--out"
                        : line.keep_extension       ? "--keep-extension"
                        : line.tree                 ? "--tree"
                        : line.from_list != nullptr ? "--from-list"
                        : line.null_separated       ? "-0"
                        : line.jobs != nullptr      ? "--jobs"
                        : line.skip_done            ? "--skip-done"
                        : line.catalogue != nullptr ? "--catalogue"
                                                    : nullptr;
    if (given != nullptr)
        refuse("vortanex: %s: given without --batch; vortanex --help tells the forms\n", given);
}

// Refuses the options of the picture's face and colours whose values are not
// theirs, and two widths of cells at once.
void check_face_options(const CommandLine& line) {
    if (line.eight_dots && line.nine_dots)
        refuse("vortanex: --8 and --9 ask for two widths of cells; give one of them\n", "");
    if (line.aspect != nullptr && std::strcmp(line.aspect, "dos") != 0 &&
        std::strcmp(line.aspect, "square") != 0)
        refuse("vortanex: %s: --aspect takes dos or square\n", line.aspect);
    if (line.scale != nullptr && read_scale(line.scale) == 0)
        refuse("vortanex: %s: --scale takes 1, 2, 3 or 4\n", line.scale);
    if (line.palette != nullptr && std::strcmp(line.palette, "pc") != 0 &&
        std::strcmp(line.palette, "ansi") != 0)
        refuse("vortanex: %s: --palette takes pc or ansi\n", line.palette);
    if (line.columns != nullptr && read_column_count(line.columns) == 0)
        refuse("vortanex: %s: --columns takes a number of columns from 1 to 1024\n", line.columns);
}

// Refuses --thumbnail with a width that is none, or where no PNG image is
// written: a batch writes each thumbnail beside its target, a conversion
// makes its PNG target one.
void check_thumbnail(const CommandLine& line) {
    if (line.thumbnail == nullptr) return;
    if (read_thumbnail_width(line.thumbnail) == 0)
        refuse("vortanex: %s: --thumbnail takes a width from 1 to 4096 pixels\n", line.thumbnail);
    if (line.batch) return;
    if (!is_conversion(line))
        refuse("vortanex: %s: given without a conversion or --batch; vortanex --help tells the "
               "forms\n",
               "--thumbnail");
    std::string target = line.arguments[2];
    upper_case_in_place(target.data());
    const TargetFormat* named =
        line.target_form != nullptr ? find_target_format(line.target_form) : nullptr;
    const TargetFormat& format = named != nullptr ? *named : choose_target_format(target.c_str());
    if (std::strcmp(format.name, "png") != 0)
        refuse("vortanex: %s: --thumbnail makes a PNG image; name the TARGET .png or give --to "
               "png\n",
               line.arguments[2]);
}

// Refuses a command line whose options ask for more than one thing at once,
// for a form that cannot be run with the arguments given, or for what a
// slip would make of a file.
void check_forms(const CommandLine& line) {
    size_t given = line.arguments.size() - 1;
    if (line.ice_colours && line.blink)
        refuse("vortanex: --ice and --blink ask for opposite things; give one of them\n", "");
    if (line.print && line.info)
        refuse("vortanex: --print and --info are two forms; give one of them\n", "");
    if (line.info) {
        if (given == 0)
            refuse("vortanex: %s: no SOURCE given; vortanex --help tells the forms\n", "--info");
        if (given > 1 && !line.json) refuse_extra_arguments(); // --info SOURCE
    }
    if (line.json && !line.info)
        refuse("vortanex: %s: given without --info; vortanex --help tells the forms\n", "--json");
    check_thumbnail(line);
    check_face_options(line);
    check_view_form(line);
    if (line.target_form != nullptr && find_target_format(line.target_form) == nullptr)
        refuse("vortanex: %s: unknown form for --to; the forms are %s\n", line.target_form,
               list_target_forms().c_str());
    if (line.source_form != nullptr && find_source_format(line.source_form) == nullptr)
        refuse("vortanex: %s: unknown kind for --from; the kinds are %s\n", line.source_form,
               list_source_forms().c_str());
    if (line.batch) {
        check_batch_form(line);
        return;
    }
    refuse_batch_options(line);
    if (line.print) {
        if (given == 0)
            refuse("vortanex: %s: no SOURCE given; vortanex --help tells the forms\n", "--print");
        if (given > 2) refuse_extra_arguments(); // --print SOURCE [LINES]
        if (given == 2) check_line_count(line.arguments[2]);
    }
    if (is_conversion(line)) {
        if (given > 3) refuse_extra_arguments(); // SOURCE TARGET [LINES]
        if (given == 3) check_line_count(line.arguments[3]);
        check_conversion_target(line);
    } else if (line.target_form != nullptr) {
        refuse("vortanex: %s: given without a conversion TARGET; vortanex --help tells the "
               "forms\n",
               "--to");
    }
}

// Takes the value of an option: after its "=", or the next argument.
const char* take_value(const Option& option, int& i, int argc, char** argv) {
    const char* equals = std::strchr(argv[i], '=');
    if (equals != nullptr) return equals + 1;
    if (i + 1 >= argc)
        refuse("vortanex: %s: needs a value; vortanex --help tells the forms\n", option.name);
    return argv[++i];
}

} // namespace

std::string fill_in_names(const char* message, const char* name, const char* other) {
    std::string line = message;
    size_t at = line.find("%s");
    if (at != std::string::npos) {
        std::string shown = shown_safely(name);
        line.replace(at, 2, shown);
        at = line.find("%s", at + shown.size());
        if (at != std::string::npos) line.replace(at, 2, shown_safely(other));
    }
    return line;
}

namespace {

// A count written as digits alone, from 1 to `most`; 0 for any other text.
size_t read_count(const char* text, size_t most) {
    size_t count = 0;
    for (const char* digit = text; *digit != '\0'; ++digit) {
        if (*digit < '0' || *digit > '9' || count > most) return 0;
        count = count * 10 + static_cast<size_t>(*digit - '0');
    }
    return count <= most ? count : 0;
}

} // namespace

unsigned read_job_count(const char* text) {
    return static_cast<unsigned>(read_count(text, MOST_JOBS));
}

size_t read_column_count(const char* text) {
    return text == nullptr ? 0 : read_count(text, MOST_ART_COLUMNS);
}

size_t read_thumbnail_width(const char* text) {
    if (text == nullptr || *text == '\0') return 0;
    size_t width = 0;
    for (const char* digit = text; *digit != '\0'; ++digit) {
        if (*digit < '0' || *digit > '9' || width > MOST_THUMBNAIL_WIDTH) return 0;
        width = width * 10 + static_cast<size_t>(*digit - '0');
    }
    return width <= MOST_THUMBNAIL_WIDTH ? width : 0;
}

size_t read_scale(const char* text) {
    if (text == nullptr) return 1;
    if (text[0] >= '1' && text[0] <= '4' && text[1] == '\0')
        return static_cast<size_t>(text[0] - '0');
    return 0;
}

bool wants_pc_colours(const CommandLine& line) {
    if (line.palette != nullptr) return std::strcmp(line.palette, "pc") == 0;
    const char* colour_term = std::getenv("COLORTERM");
    return colour_term != nullptr &&
           (std::strcmp(colour_term, "truecolor") == 0 || std::strcmp(colour_term, "24bit") == 0);
}

std::string refuse_replaced_target(const CommandLine& line, const char* source,
                                   const char* target) {
    if (line.force || target_names_source(source, target)) return "";
    std::string upper = target;
    upper_case_in_place(upper.data());
    const TargetFormat* named =
        line.target_form != nullptr ? find_target_format(line.target_form) : nullptr;
    return judge_target_content(named != nullptr ? *named : choose_target_format(upper.c_str()),
                                target);
}

bool writes_standard_output(const CommandLine& line) {
    return line.print || line.info ||
           (is_conversion(line) && names_standard_stream(line.arguments[2]));
}

std::string usage_text() {
    std::string usage = USAGE;
    usage.replace(usage.find("FORMS"), 5, list_target_forms());
    usage.replace(usage.find("KINDS"), 5, list_source_forms());
    return usage;
}

std::string viewer_key_list() {
    // The heading is the line before the first key's, the list ends with a blank line.
    std::string usage = USAGE;
    size_t first_key = usage.find("\n  Up, Down");
    size_t start = usage.rfind('\n', first_key - 1) + 1;
    return usage.substr(start, usage.find("\n\n", start) + 1 - start);
}

uint32_t viewer_baud_rate(const CommandLine& line) {
    if (line.baud == nullptr || !is_baud_rate(line.baud)) return 0;
    return static_cast<uint32_t>(std::strtoul(line.baud, nullptr, 10));
}

CommandLine read_command_line(int argc, char** argv) {
    // The usage and the version are answered before anything else, wherever
    // they stand; an unknown option before them does not hide them.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (asks_for(argv[i], "--help", "-h")) answer(stdout, usage_text().c_str(), 0);
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (asks_for(argv[i], "--version", "-V"))
            answer(stdout, "vortanex " VORTANEX_VERSION "\n", 0);

    CommandLine line;
    line.arguments.push_back(argc > 0 ? argv[0] : nullptr);
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        char* argument = argv[i];
        if (!options_ended && std::strcmp(argument, "--") == 0) {
            options_ended = true;
            continue;
        }
        const Option* option = options_ended ? nullptr : find_option(argument);
        if (option == nullptr) {
            if (!options_ended && is_unknown_option(argument))
                refuse("vortanex: unknown option %s; try --help\n", argument);
            line.arguments.push_back(argument);
            continue;
        }
        if (option->value != nullptr)
            line.*(option->value) = take_value(*option, i, argc, argv);
        else
            line.*(option->flag) = true;
    }
    // --to takes its form in any letter case; the form's own name is used.
    const TargetFormat* form =
        line.target_form != nullptr ? find_target_format(line.target_form) : nullptr;
    if (form != nullptr) line.target_form = form->name;
    check_forms(line);
    return line;
}
