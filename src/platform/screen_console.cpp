// Console output drawn onto the emulated screen, whatever standard output is.
#include "platform/screen_console.h"

#include "pc/machine.h"
#include "platform/platform.h"

void print_onto_screen(const char* text) {
    ConsoleSink sink = machine.console_sink;
    machine.console_sink = ConsoleSink::ANSI;
    print_format("%s", text);
    machine.console_sink = sink;
}
