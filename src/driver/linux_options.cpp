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
    "       vortanex --print SOURCE [LINES]  draw SOURCE, print the screen as coloured text\n"
    "       vortanex                         show the help screen until a key is pressed\n"
    "       vortanex --help | --version\n"
    "\n"
    "Show mode draws a file that begins with the display header as a display file,\n"
    "any other file as colour-code text. In a conversion a SOURCE whose name\n"
    "contains .PVX is a display file; SCREEN is the screen as it was at start (on a\n"
    "Linux console, in tmux, or with no terminal at all); any other file is\n"
    "colour-code text when it begins with @ and holds no ESC [, and ANSI text\n"
    "otherwise. A TARGET whose name ends in .PNG receives a PNG image, one whose\n"
    "name contains .PVX a display file, any other colour-code text: LINES rows from\n"
    "the top when LINES is given. --print writes the screen to standard output as\n"
    "UTF-8 text with colour codes instead.\n"
    "Names carrying .COM, .EXE, .ZIP, .ARJ, .LZH, .SDN, .DLL, .OVR or .OVL are\n"
    "refused, and so is a target that is the source itself.\n"
    "\n"
    "Examples:\n"
    "  vortanex title.pvx /c            show a display file in colour\n"
    "  vortanex menu.txt /m             show colour-code text in monochrome\n"
    "  vortanex art.ans art.pvx         turn ANSI art into a display file\n"
    "  vortanex art.pvx art.txt         turn a display file into colour-code text\n"
    "  vortanex art.ans art.png         turn ANSI art into a PNG image\n"
    "  vortanex --print art.ans | less -R   page through a picture as coloured text\n"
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

// Refuses a command line of a known form whose arguments are not all used.
[[noreturn]] void refuse_extra_arguments() {
    answer(stderr, "vortanex: too many arguments: a wildcard may have matched several files\n", 1);
}

} // namespace

void answer_linux_options(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0) answer(stdout, USAGE, 0);
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0)
            answer(stdout, "vortanex " VORTANEX_VERSION "\n", 0);
    if (argc >= 2 && std::strcmp(argv[1], "--print") == 0) {
        if (argc < 3)
            answer(stderr, "vortanex: --print needs a SOURCE; vortanex --help tells the forms\n",
                   1);
        if (argc > 4) refuse_extra_arguments(); // --print SOURCE [LINES]
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--", 2) != 0) continue;
        if (i == 1 && std::strcmp(argv[i], "--print") == 0) continue; // print mode's own
        std::string option = argv[i];
        for (char& c : option) // no control byte reaches a terminal
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
        std::fprintf(stderr, "vortanex: %s: unknown option; vortanex --help tells the forms\n",
                     option.c_str());
        std::exit(1);
    }
}
