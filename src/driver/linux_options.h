// The command line's Linux conventions, beside the PC's forms: --help and
// --version, and the refusal of any other argument that begins with "--".
#pragma once

// Answers --help (a plain-text usage on standard output) and --version, each
// ending the process with exit code 0, and refuses any other argument that
// begins with "--" (a message on standard error, exit code 1), before the
// program touches the screen or a file. Returns when there is none.
void answer_linux_options(int argc, char** argv);
