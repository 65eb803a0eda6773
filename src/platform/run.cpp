// Running a short program to its end, built on spawn: both pipes are drained at once by
// two threads, so a program filling one pipe never blocks on the other.
//
// The drains share their state with this call through a shared pointer: when something
// outside the run's tree still holds a pipe open (a grandchild that left the group), the
// call answers with what was read and the drain ends by itself later.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "platform/process.hpp"
#include "platform/threads.hpp"

namespace orvane::platform {
namespace {

constexpr std::size_t RUN_READ_SIZE = 8192;
constexpr std::chrono::milliseconds RUN_END_GRACE{1000};
constexpr std::chrono::milliseconds RUN_EXIT_POLL{10};
// How long the pipes may stay open after the program has ended before the call stops
// waiting for them.
constexpr std::chrono::milliseconds RUN_DRAIN_GRACE{2000};

// The drain threads are counted in `live`; the rest is kept under the same lock.
struct Drains : CountedThreads {
    explicit Drains(std::size_t cap) : cap(cap) {}
    const std::size_t cap;
    bool overflowed = false;  // the two streams passed `cap`: nothing more is kept
    std::string out;
    std::string err;
};

void drain(Drains* drains, Pipe* pipe, std::string Drains::*into) {
    char buffer[RUN_READ_SIZE];
    for (;;) {
        const long n = pipe->read(buffer, sizeof buffer);
        if (n <= 0) break;
        std::lock_guard lock(drains->mutex);
        if (drains->overflowed) break;
        const std::size_t size = static_cast<std::size_t>(n);
        if (drains->out.size() + drains->err.size() + size > drains->cap) {
            // Past the cap: what was kept goes, the pipe is closed and the run is ended.
            drains->overflowed = true;
            std::string().swap(drains->out);
            std::string().swap(drains->err);
            drains->changed.notify_all();
            break;
        }
        (drains->*into).append(buffer, size);
    }
}

// Starts one drain; false (with the reason) when no thread can be made.
bool start_drain(const std::shared_ptr<Drains>& drains, std::unique_ptr<Pipe> pipe, std::string Drains::*into,
                 std::string& error) {
    if (!pipe) return true;
    // The pipe goes with the thread's body, so it is closed before the call can see this
    // drain as done.
    std::shared_ptr<Pipe> owned(std::move(pipe));
    std::string reason;
    if (start_counted(
            drains, [drains, owned, into] { drain(drains.get(), owned.get(), into); }, reason))
        return true;
    error = "could not start a thread to read the program's output: " + reason;
    return false;
}

}  // namespace

RunOutput run_to_end(const SpawnSpec& spec, std::chrono::milliseconds limit, std::size_t max_output) {
    RunOutput output;
    SpawnSpec own = spec;
    // The run's own group (or job): when it is ended, whatever it started goes with it.
    own.own_tree = true;
    SpawnResult spawned = spawn(own);
    if (!spawned.process) {
        output.error = spawned.error;
        return output;
    }
    Process& process = *spawned.process;

    auto drains = std::make_shared<Drains>(max_output);
    std::string thread_error;
    if (!start_drain(drains, process.take_stdout(), &Drains::out, thread_error) ||
        !start_drain(drains, process.take_stderr(), &Drains::err, thread_error)) {
        process.end_tree(RUN_END_GRACE);
        process.wait();
        output.error = thread_error;
        return output;
    }
    output.started = true;

    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + limit;
    std::unique_lock lock(drains->mutex);
    std::optional<clock::time_point> ended_at;
    for (;;) {
        if (drains->overflowed) break;
        const bool exited = process.has_exited();
        if (drains->live == 0 && exited) break;
        const auto now = clock::now();
        if (exited && !ended_at) ended_at = now;
        // Ended, but something it left behind keeps a pipe open: what was read is the answer.
        if (ended_at && now >= *ended_at + RUN_DRAIN_GRACE) break;
        if (now >= deadline) {
            output.timed_out = true;
            break;
        }
        // The pipes can stay open after the exit (or close before it): poll the exit.
        drains->changed.wait_for(lock, RUN_EXIT_POLL);
    }
    output.overflowed = drains->overflowed;
    if (output.overflowed) {
        // At once: a program that floods its output has nothing more worth waiting for.
        lock.unlock();
        process.end_tree(std::chrono::milliseconds(0));
        lock.lock();
        drains->changed.wait_for(lock, RUN_DRAIN_GRACE, [&] { return drains->live == 0; });
    } else if (output.timed_out) {
        lock.unlock();
        process.end_tree(RUN_END_GRACE);
        lock.lock();
        drains->changed.wait_for(lock, RUN_DRAIN_GRACE, [&] { return drains->live == 0; });
    }
    output.out = std::move(drains->out);
    output.err = std::move(drains->err);
    lock.unlock();
    output.status = process.wait();
    return output;
}

}  // namespace orvane::platform
