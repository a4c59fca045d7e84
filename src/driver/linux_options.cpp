// The command line's Linux conventions, answered before the program starts:
// nothing is drawn, nothing is read or written, and nothing waits.
#include "driver/linux_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifndef VORTANEX_VERSION
#define VORTANEX_VERSION "unknown"
#endif

namespace {

constexpr const char USAGE[] =
    "Usage: vortanex FILE /c                 show FILE in colour until a key is pressed\n"
    "       vortanex FILE /m                 show FILE in monochrome until a key is pressed\n"
    "       vortanex SOURCE TARGET [LINES]   draw SOURCE, capture the screen into TARGET\n"
    "       vortanex --print SOURCE [LINES]  draw SOURCE, print the picture as coloured text\n"
    "       vortanex --info SOURCE           tell what SOURCE's SAUCE record says\n"
    "       vortanex                         show the help screen until a key is pressed\n"
    "       vortanex --help | -h | --version | -V\n"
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
    "Images, pages and --print hold the whole drawing of art taller than the\n"
    "screen; display files and colour-code text hold the screen.\n"
    "Binary text (a SOURCE whose name ends in .BIN) and XBin (one that begins with\n"
    "XBIN and 1A, whatever its name) go whole into images, pages and --print, at\n"
    "their own width; display files, colour-code text and show mode get their\n"
    "top-left 80 x 25.\n"
    "Names carrying .COM, .EXE, .ZIP, .ARJ, .LZH, .SDN, .DLL, .OVR or .OVL are\n"
    "refused, and so is a target that is the source itself.\n"
    "\n"
    "Options:\n"
    "  --screen   the last screen alone, not the whole drawing\n"
    "  --ice      the blink bit as a bright background (iCE colours)\n"
    "  --blink    the blink bit as blink, whatever the art's SAUCE record says\n"
    "  --         the arguments after it are names, however they begin\n"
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
    "  vortanex SCREEN shot.txt 10      capture the top ten rows of the screen\n"
    "  vortanex                         the help screen\n"
    "\n"
    "Exit status: 0 when the target is written, after the key in show mode, and\n"
    "when a 40-column text mode is refused; 1 for every other refusal and error,\n"
    "and after the help screen. Each failure names its file and cause on\n"
    "standard error. The manual page, vortanex(1), tells every detail.\n";

// Writes a text to a stream and ends the process.
[[noreturn]] void answer(std::FILE* stream, const char* text, int code) {
    std::fputs(text, stream);
    std::fflush(stream);
    std::exit(code);
}

// Refuses a command line: the message (its %s the argument) on standard
// error, exit code 1, with no control byte of the argument reaching a terminal.
[[noreturn]] void refuse(const char* message, const char* argument) {
    std::string shown = argument;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    std::string line = message;
    size_t at = line.find("%s");
    if (at != std::string::npos) line.replace(at, 2, shown);
    answer(stderr, line.c_str(), 1);
}

// Refuses a command line of a known form whose arguments are not all used.
[[noreturn]] void refuse_extra_arguments() {
    answer(stderr, "vortanex: too many arguments: a wildcard may have matched several files\n", 1);
}

// One option: its long name, its short name (0: none), and the flag it sets
// of the command line.
struct Option {
    const char* name;
    char short_name;
    bool CommandLine::*flag;
};

// The options that start a run or change one; --help and --version are
// answered at once.
constexpr Option OPTIONS[] = {
    {"--print", 0, &CommandLine::print},        {"--info", 0, &CommandLine::info},
    {"--screen", 0, &CommandLine::screen_only}, {"--ice", 0, &CommandLine::ice_colours},
    {"--blink", 0, &CommandLine::blink},
};

// The option an argument names: "--name", or "-x" for its short name.
const Option* find_option(const char* argument) {
    for (const Option& option : OPTIONS) {
        if (std::strcmp(argument, option.name) == 0) return &option;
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

// Refuses a command line whose options ask for more than one thing at once,
// or for a form that cannot be run with the arguments given.
void check_forms(const CommandLine& line) {
    size_t given = line.arguments.size() - 1;
    if (line.ice_colours && line.blink)
        refuse("vortanex: --ice and --blink ask for opposite things; give one of them\n", "");
    if (line.print && line.info)
        refuse("vortanex: --print and --info are two forms; give one of them\n", "");
    if (line.info) {
        if (given == 0)
            refuse("vortanex: %s: no SOURCE given; vortanex --help tells the forms\n", "--info");
        if (given > 1) refuse_extra_arguments(); // --info SOURCE
    }
    if (line.print) {
        if (given == 0)
            refuse("vortanex: %s: no SOURCE given; vortanex --help tells the forms\n", "--print");
        if (given > 2) refuse_extra_arguments(); // --print SOURCE [LINES]
    }
}

} // namespace

CommandLine read_command_line(int argc, char** argv) {
    // The usage and the version are answered before anything else, wherever
    // they stand; an unknown option before them does not hide them.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (asks_for(argv[i], "--help", "-h")) answer(stdout, USAGE, 0);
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
        if (options_ended || std::strncmp(argument, "--", 2) != 0) {
            const Option* option = options_ended ? nullptr : find_option(argument);
            if (option == nullptr) {
                line.arguments.push_back(argument);
                continue;
            }
            line.*(option->flag) = true;
            continue;
        }
        const Option* option = find_option(argument);
        if (option == nullptr)
            refuse("vortanex: %s: unknown option; vortanex --help tells the forms\n", argument);
        line.*(option->flag) = true;
    }
    check_forms(line);
    return line;
}
