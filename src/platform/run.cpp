// Running a short program to its end, built on spawn: both pipes are drained at once by
// two threads, so a program filling one pipe never blocks on the other.
//
// Once the program has ended, whatever it left behind is ended with it (its tree), and
// the call waits for both drains: nothing of the run holds a thread or a descriptor of
// the program after it answers. What the tree wrote is read whole, however long that
// takes within the run's bound; a pipe whose read waits with nothing arriving is held
// open by something outside the tree, and is cancelled.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "platform/process.hpp"
#include "platform/threads.hpp"

namespace orvane::platform {
namespace {

constexpr std::size_t RUN_READ_SIZE = 8192;
constexpr std::chrono::milliseconds RUN_END_GRACE{1000};
constexpr std::chrono::milliseconds RUN_EXIT_POLL{10};
// How long a drain's read may wait with nothing arriving once the program and what it
// left behind have ended before its pipe is cancelled (something outside the tree holds
// it); and how long the drains may go on once every pipe has been cancelled at the run's
// bound before the call answers without them.
constexpr std::chrono::milliseconds RUN_DRAIN_GRACE{2000};

// The drain threads are counted in `live`; the rest is kept under the same lock.
struct Drains : CountedThreads {
    explicit Drains(std::size_t cap) : cap(cap) {}
    const std::size_t cap;
    bool overflowed = false;  // the two streams passed `cap`: nothing more is kept
    std::string out;
    std::string err;
    std::vector<std::shared_ptr<Pipe>> pipes;  // to cancel what something outside holds open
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
    std::shared_ptr<Pipe> owned(std::move(pipe));
    {
        std::lock_guard lock(drains->mutex);
        drains->pipes.push_back(owned);
    }
    std::string reason;
    if (start_counted(
            drains, [drains, owned, into] { drain(drains.get(), owned.get(), into); }, reason))
        return true;
    error = "could not start a thread to read the program's output: " + reason;
    return false;
}

// Waits until both drains have ended, with `lock` held on the drains' mutex: a pipe idle
// for RUN_DRAIN_GRACE is cancelled, and at `deadline` (the run's bound) every pipe is.
// A cancelled read still gives what the pipe holds; RUN_DRAIN_GRACE later the call goes
// on without a drain that has not ended (something outside never lets its pipe rest).
void finish_drains(Drains& drains, std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point deadline) {
    const auto ended = [&] { return drains.live == 0; };
    if (finish_reading(lock, drains.changed, ended, drains.pipes, RUN_DRAIN_GRACE, deadline)) return;
    for (const auto& pipe : drains.pipes) pipe->cancel();
    drains.changed.wait_for(lock, RUN_DRAIN_GRACE, ended);
}

}  // namespace

RunOutput run_to_end(const SpawnSpec& spec, std::chrono::milliseconds limit, std::size_t max_output) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + limit;
    RunOutput output;
    SpawnSpec own = spec;
    // The run's own group (or job): when it is ended, whatever it started goes with it.
    own.own_tree = true;
    // The exec counts toward the run's bound.
    own.start_limit = std::min(spec.start_limit, limit);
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
        std::unique_lock lock(drains->mutex);
        finish_drains(*drains, lock, clock::now());
        output.error = thread_error;
        return output;
    }
    output.started = true;

    std::unique_lock lock(drains->mutex);
    for (;;) {
        if (drains->overflowed) break;
        if (process.has_exited()) break;
        if (clock::now() >= deadline) {
            output.timed_out = true;
            break;
        }
        // The pipes can stay open after the exit (or close before it): poll the exit.
        drains->changed.wait_for(lock, RUN_EXIT_POLL);
    }
    output.overflowed = drains->overflowed;
    // Ended by itself, what it left behind goes with it (what it wrote before is in the
    // pipes still), then its output is read to the end. A program that floods its output
    // has nothing more worth waiting for.
    lock.unlock();
    process.end_tree(output.overflowed ? std::chrono::milliseconds(0) : RUN_END_GRACE);
    lock.lock();
    finish_drains(*drains, lock, deadline);
    output.out = std::move(drains->out);
    output.err = std::move(drains->err);
    lock.unlock();
    output.status = process.wait();
    return output;
}

}  // namespace orvane::platform
