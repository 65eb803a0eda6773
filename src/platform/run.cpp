// Running a short program to its end, built on spawn: both pipes are drained at once by
// two threads, so a program filling one pipe never blocks on the other.

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/process.hpp"

namespace orvane::platform {
namespace {

constexpr std::size_t RUN_READ_SIZE = 8192;
constexpr std::chrono::milliseconds RUN_END_GRACE{1000};
constexpr std::chrono::milliseconds RUN_EXIT_POLL{10};

struct Drains {
    std::mutex mutex;
    std::condition_variable changed;
    int open = 2;
};

void drain(Pipe* pipe, std::string* into, Drains* drains) {
    if (pipe) {
        char buffer[RUN_READ_SIZE];
        for (;;) {
            const long n = pipe->read(buffer, sizeof buffer);
            if (n <= 0) break;
            into->append(buffer, static_cast<std::size_t>(n));
        }
    }
    {
        std::lock_guard lock(drains->mutex);
        --drains->open;
    }
    drains->changed.notify_all();
}

}  // namespace

RunOutput run_to_end(const SpawnSpec& spec, std::chrono::milliseconds limit) {
    RunOutput output;
    SpawnSpec own = spec;
    // The run's own group (or job): when it is ended, whatever it started goes with it
    // and nothing is left holding the pipes open.
    own.own_tree = true;
    SpawnResult spawned = spawn(own);
    if (!spawned.process) {
        output.error = spawned.error;
        return output;
    }
    output.started = true;
    Process& process = *spawned.process;
    const std::unique_ptr<Pipe> out = process.take_stdout();
    const std::unique_ptr<Pipe> err = process.take_stderr();

    Drains drains;
    std::thread out_thread(drain, out.get(), &output.out, &drains);
    std::thread err_thread(drain, err.get(), &output.err, &drains);

    const auto deadline = std::chrono::steady_clock::now() + limit;
    {
        std::unique_lock lock(drains.mutex);
        for (;;) {
            if (drains.open == 0 && process.has_exited()) break;
            if (std::chrono::steady_clock::now() >= deadline) {
                output.timed_out = true;
                break;
            }
            // The pipes can stay open after the exit (or close before it): poll the exit.
            drains.changed.wait_for(lock, RUN_EXIT_POLL);
        }
    }
    if (output.timed_out) process.end_tree(RUN_END_GRACE);
    out_thread.join();
    err_thread.join();
    output.status = process.wait();
    return output;
}

}  // namespace orvane::platform
