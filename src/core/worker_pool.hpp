#pragma once
// A small pool of worker threads for blocking jobs. Threads are made on demand, up to a
// bound, and end after a spell without work. Jobs run in the order submitted.
//
// The pool's state is shared with its threads: destroying the pool does not wait for a
// job under way (call wait_for_done first); its thread ends once the job returns.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace orvane::core {

namespace detail {
struct PoolState;
}

class WorkerPool {
public:
    explicit WorkerPool(std::size_t max_threads, std::chrono::milliseconds idle_end = std::chrono::seconds(30));
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    enum class Submitted {
        Taken,    // a free thread, or a new one, takes it at once
        Queued,   // every thread is busy and no more may be made: it waits its turn
        Refused,  // no thread could be made and none is alive to take it
    };
    // Queues `job`; a thread takes it at once when one is free or may still be made.
    Submitted submit(std::function<void()> job);

    // Waits up to `limit` until no job is queued or running; true when so.
    bool wait_for_done(std::chrono::milliseconds limit);

private:
    std::shared_ptr<detail::PoolState> state_;
};

}  // namespace orvane::core
