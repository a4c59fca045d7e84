// Worker processes and their channels: a stream socket each, messages on it
// framed by their length.
#include "platform/workers.h"

#include "platform/signals.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The signal by which a starter ends its workers, and which ends a worker
// whose starter ended. No other part of the program sends it, so a worker
// that an ending signal reached already still cleans up when it comes.
constexpr int WORKER_STOP_SIGNAL = SIGUSR1;
// The most workers that one process runs at a time.
constexpr size_t MOST_WORKERS = 1024;
// A message's length goes before it, in four bytes.
constexpr size_t LENGTH_BYTES = 4;
// Bytes read from a channel at a time.
constexpr size_t READ_BYTES = 65536;
// A worker's allocations of this size or more are mapped apart and given back
// when freed, whatever the sizes before them (without it, glibc raises the
// threshold after each large block and keeps the freed memory at hand).
constexpr int WORKER_MMAP_THRESHOLD_BYTES = 128 * 1024;

// The running workers, for the signal handlers: their process numbers (0 for
// an empty place).
volatile sig_atomic_t worker_pids[MOST_WORKERS];
// The starter's ends of the channels of its running workers, which a new
// worker closes: each channel is its worker's and its starter's alone.
std::vector<int> open_channels;
// In a worker: the word it shares with its starter.
volatile uint32_t* own_mark = nullptr;

// Notes a running worker; false when there is no place for it.
bool note_worker(pid_t pid) {
    for (volatile sig_atomic_t& place : worker_pids) {
        if (place == 0) {
            place = pid;
            return true;
        }
    }
    return false;
}

// Forgets a worker that ended.
void forget_worker(pid_t pid) {
    for (volatile sig_atomic_t& place : worker_pids)
        if (place == pid) place = 0;
}

// Whether one more worker fits among the running ones.
bool has_room_for_worker() {
    for (volatile sig_atomic_t& place : worker_pids)
        if (place == 0) return true;
    return false;
}

// The start of a new worker, in the child: the channels that are not its own
// closed, no workers of its own, an end when its starter ends, standard input
// that is not the starter's, and memory given back as it is freed.
void begin_worker(int own_channel, volatile uint32_t* mark, pid_t starter) {
    own_mark = mark;
    for (int channel : open_channels)
        ::close(channel);
    open_channels.clear();
    for (volatile sig_atomic_t& place : worker_pids)
        place = 0;
    handle_ending_signal_always(WORKER_STOP_SIGNAL);
    ::prctl(PR_SET_PDEATHSIG, WORKER_STOP_SIGNAL);
    if (::getppid() != starter) ::raise(WORKER_STOP_SIGNAL); // it ended before the line above
    int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nothing >= 0 && nothing != STDIN_FILENO) {
        ::dup2(nothing, STDIN_FILENO);
        ::close(nothing);
    }
    ::fcntl(own_channel, F_SETFD, FD_CLOEXEC);
    ::mallopt(M_MMAP_THRESHOLD, WORKER_MMAP_THRESHOLD_BYTES);
    ::mallopt(M_TRIM_THRESHOLD, WORKER_MMAP_THRESHOLD_BYTES);
}

} // namespace

bool start_worker(WorkerBody body, const void* context, Worker& worker) {
    if (!has_room_for_worker()) {
        errno = EAGAIN;
        return false;
    }
    // An ending signal of the starter ends its workers first.
    clean_up_on_ending_signal(stop_workers_from_signal);
    void* shared = ::mmap(nullptr, sizeof(uint32_t), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) return false;
    auto* mark = static_cast<volatile uint32_t*>(shared);
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        ::munmap(shared, sizeof(uint32_t));
        return false;
    }
    // Nothing the starter buffered may be written twice.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t starter = ::getpid();
    // The new worker is noted before a signal could look for it.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &before);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ends[0]);
        begin_worker(ends[1], mark, starter);
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        int code = body(ends[1], context);
        ::_exit(code);
    }
    int saved = errno;
    if (pid > 0) note_worker(pid);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    ::close(ends[1]);
    if (pid < 0) {
        ::close(ends[0]);
        ::munmap(shared, sizeof(uint32_t));
        errno = saved;
        return false;
    }
    worker = Worker{};
    worker.pid = pid;
    worker.channel = ends[0];
    worker.mark = mark;
    open_channels.push_back(ends[0]);
    return true;
}

void set_worker_mark(uint32_t value) {
    if (own_mark != nullptr) *own_mark = value;
}

bool send_message(int channel, const std::string& message) {
    std::string framed(LENGTH_BYTES, '\0');
    auto length = static_cast<uint32_t>(message.size());
    std::memcpy(framed.data(), &length, LENGTH_BYTES);
    framed += message;
    const char* bytes = framed.data();
    size_t left = framed.size();
    while (left > 0) {
        ssize_t sent = ::send(channel, bytes, left, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes += sent;
        left -= static_cast<size_t>(sent);
    }
    return true;
}

bool read_channel(int channel, std::string& unread) {
    size_t had = unread.size();
    unread.resize(had + READ_BYTES);
    for (;;) {
        ssize_t got = ::recv(channel, unread.data() + had, READ_BYTES, 0);
        if (got < 0 && errno == EINTR) continue;
        unread.resize(had + static_cast<size_t>(got > 0 ? got : 0));
        return got > 0;
    }
}

bool take_message(std::string& unread, std::string& message) {
    if (unread.size() < LENGTH_BYTES) return false;
    uint32_t length = 0;
    std::memcpy(&length, unread.data(), LENGTH_BYTES);
    if (unread.size() - LENGTH_BYTES < length) return false;
    message.assign(unread, LENGTH_BYTES, length);
    unread.erase(0, LENGTH_BYTES + length);
    return true;
}

std::vector<size_t> wait_for_channels(const std::vector<int>& channels, int wait_ms) {
    std::vector<pollfd> watched;
    std::vector<size_t> indexes;
    for (size_t i = 0; i < channels.size(); ++i) {
        if (channels[i] < 0) continue;
        watched.push_back(pollfd{channels[i], POLLIN, 0});
        indexes.push_back(i);
    }
    std::vector<size_t> ready;
    if (::poll(watched.data(), watched.size(), wait_ms) <= 0) return ready;
    for (size_t k = 0; k < watched.size(); ++k)
        if (watched[k].revents != 0) ready.push_back(indexes[k]);
    return ready;
}

int stop_worker(Worker& worker) {
    if (worker.channel >= 0) {
        ::close(worker.channel);
        std::erase(open_channels, worker.channel);
        worker.channel = -1;
    }
    int status = 0;
    while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
    }
    forget_worker(worker.pid);
    if (worker.mark != nullptr) {
        ::munmap(const_cast<uint32_t*>(worker.mark), sizeof(uint32_t));
        worker.mark = nullptr;
    }
    return status;
}

std::string describe_worker_end(int status) {
    char text[128];
    if (WIFSIGNALED(status))
        std::snprintf(text, sizeof text, "signal %d (%s)", WTERMSIG(status),
                      strsignal(WTERMSIG(status)));
    else
        std::snprintf(text, sizeof text, "exit code %d", WEXITSTATUS(status));
    return text;
}

unsigned count_usable_processors() {
    cpu_set_t usable;
    CPU_ZERO(&usable);
    if (::sched_getaffinity(0, sizeof usable, &usable) == 0 && CPU_COUNT(&usable) > 0)
        return static_cast<unsigned>(CPU_COUNT(&usable));
    long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
}

void stop_workers_from_signal() {
    int saved_errno = errno;
    for (volatile sig_atomic_t& place : worker_pids)
        if (place > 0) ::kill(place, WORKER_STOP_SIGNAL);
    for (volatile sig_atomic_t& place : worker_pids) {
        if (place <= 0) continue;
        while (::waitpid(place, nullptr, 0) < 0 && errno == EINTR) {
        }
        place = 0;
    }
    errno = saved_errno;
}
