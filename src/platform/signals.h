// The process's signals: every catchable signal that would end it leaves the
// disk and the terminal as the user had them first, and then ends it as it
// would have; a terminal is given back for a stop and taken again after it.
#pragma once

// Installs the handlers of the signals that end the process, and ignores
// SIGPIPE and SIGXFSZ (so that a write fails with EPIPE or EFBIG and the
// program reports it). A signal that was ignored when the process started
// stays ignored.
void install_ending_handlers();
// Installs the ending handler of one signal even where it was ignored when
// the process started: a worker, whose starter ends it by that signal.
void handle_ending_signal_always(int signal_number);
// Installs the handlers of a shown terminal: stops, continues and resizes.
void install_terminal_handlers();
// Has the ending handler call `clean_up` (async-signal-safe) once the disk
// and the terminal are as the user had them, before the process ends: the
// end of a batch's workers. The last one given stands.
void clean_up_on_ending_signal(void (*clean_up)());
