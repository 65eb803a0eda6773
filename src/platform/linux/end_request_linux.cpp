/*
 * Runs a handler once when the program gets SIGTERM, SIGINT or SIGHUP, by way of a pipe. The
 * signal handler only writes one byte into it, and a detached thread that blocks reading the pipe
 * calls the handler on an ordinary thread, where any work may run. The pipe is made and the thread
 * started before the signals are routed, so a byte is never written to a pipe that does not exist.
 */
#include "platform/end_request.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

namespace orvane::platform {
namespace {

int wake_fds[2] = {-1, -1};

// Only async-signal-safe work here: one byte into the pipe.
void on_signal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_fds[1], &byte, 1);
    errno = saved;
}

}  // namespace

bool on_end_request(std::function<void()> handler) {
    // A second call answers false and leaves the first handler in place.
    if (wake_fds[0] >= 0) return false;  // installed once per program
    if (::pipe2(wake_fds, O_CLOEXEC) != 0) return false;
    // The signal handler must never block, however many signals come.
    ::fcntl(wake_fds[1], F_SETFL, ::fcntl(wake_fds[1], F_GETFL) | O_NONBLOCK);
    try {
        std::thread([handler = std::move(handler)] {
            char byte = 0;
            ssize_t got = 0;
            do {
                got = ::read(wake_fds[0], &byte, 1);
            } while (got < 0 && errno == EINTR);
            // The handler runs at most once: the thread ends after the first byte or a failed
            // read.
            if (got == 1) handler();
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool ok = true;
    // Every signal is tried even after one fails; the answer is false if any failed.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ok = ::sigaction(signal, &action, nullptr) == 0 && ok;
    return ok;
}

}  // namespace orvane::platform
