// Worker processes: forked from the program once it has started, so that none
// of them pays for the start again, each joined to the process that started it
// by a channel that carries whole messages both ways. A worker ends when its
// channel ends or when the process that started it ends, however that ends;
// an ending signal of the starting process ends its workers first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// A worker as its starter sees it.
struct Worker {
    pid_t pid = -1;
    int channel = -1;   // the starter's end of the channel; -1 once it is closed
    std::string unread; // bytes read from the channel and not yet taken as messages
    // A word that the worker and its starter share (set_worker_mark), which
    // outlives the worker: what it was doing when it ended.
    volatile uint32_t* mark = nullptr;
};

// The body of a worker: it works on its end of the channel and gives the
// worker's exit code.
using WorkerBody = int (*)(int channel, const void* context);

// Forks a worker that runs body(channel, context) on the machine as it stands
// (standard input on /dev/null) and ends with the code that the body gives;
// false (errno set) when none could be started.
bool start_worker(WorkerBody body, const void* context, Worker& worker);
// In a worker: sets the word it shares with its starter (0 at its start).
void set_worker_mark(uint32_t value);
// Sends one message whole; false when the other end is gone.
bool send_message(int channel, const std::string& message);
// Reads what a channel holds (waiting for something when it holds nothing)
// into the bytes not yet taken; false at the end of the channel, when the
// other end closed it or ended.
bool read_channel(int channel, std::string& unread);
// Takes the first whole message out of the bytes read; false when they hold
// none yet.
bool take_message(std::string& unread, std::string& message);
// Waits until one of the channels has bytes to read or has ended, or for
// wait_ms milliseconds at most (-1: as long as it takes); gives the indexes of
// the channels that are ready (a closed one, -1, is passed over).
std::vector<size_t> wait_for_channels(const std::vector<int>& channels, int wait_ms);
// Closes a worker's channel and waits for the worker to end; gives its wait
// status as waitpid gives it. The shared word is let go too.
int stop_worker(Worker& worker);
// Tells how a worker ended, from its wait status: "exit code 3", "signal 11
// (Segmentation fault)".
std::string describe_worker_end(int status);
// How many processors this process may run on (as taskset or a cpuset
// leaves them).
unsigned count_usable_processors();
// From a signal handler (async-signal-safe): ends every running worker of
// this process and waits for each to end, so that each leaves the disk as it
// was.
void stop_workers_from_signal();
