// The command line's Linux conventions, beside the PC's forms: options that
// begin with "--" (and -h, -V), answered or noted before the program touches
// the screen or a file, and taken out of the arguments the PC's forms see.
#pragma once

#include <vector>

// A command line read: its options, and the PC's arguments.
struct CommandLine {
    // The program's name, then the arguments that are not options, in their
    // order (the strings of argv itself, so that start-up can upper-case them
    // in place).
    std::vector<char*> arguments;
    bool print = false;       // --print: the picture to standard output as text
    bool info = false;        // --info: what a file's SAUCE record says
    bool screen_only = false; // --screen: the last screen, not the whole drawing
    bool ice_colours = false; // --ice: the blink bit as a bright background
    bool blink = false;       // --blink: the blink bit as blink, whatever SAUCE says
};

// Reads the options of a command line. Answers --help (-h: the usage on
// standard output) and --version (-V), each ending the process with exit
// code 0; refuses an unknown option, an option without its value and a
// command line that cannot be run (a message on standard error, exit code
// 1). Every option may stand anywhere; "--" ends the options, so that the
// arguments after it are names however they begin.
CommandLine read_command_line(int argc, char** argv);
