#include "core/worker_pool.hpp"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace orvane::core {

namespace detail {

struct PoolState {
    std::mutex mutex;
    std::condition_variable work;  // a job was queued, or the pool is going
    std::condition_variable done;  // a job ended
    std::deque<std::function<void()>> jobs;
    std::size_t max_threads = 1;
    std::chrono::milliseconds idle_end{30000};
    std::size_t threads = 0;  // alive
    std::size_t idle = 0;     // alive and waiting for a job
    std::size_t running = 0;  // jobs under way
    bool closing = false;
};

}  // namespace detail

namespace {

void work(const std::shared_ptr<detail::PoolState>& state) {
    std::unique_lock lock(state->mutex);
    for (;;) {
        if (state->jobs.empty()) {
            if (state->closing) break;
            ++state->idle;
            const bool woken = state->work.wait_for(lock, state->idle_end,
                                                    [&] { return !state->jobs.empty() || state->closing; });
            --state->idle;
            if (!woken) break;
            continue;
        }
        std::function<void()> job = std::move(state->jobs.front());
        state->jobs.pop_front();
        ++state->running;
        lock.unlock();
        try {
            job();
        } catch (const std::exception&) {
            // A job's fault ends the job, never the program.
        }
        job = nullptr;  // what the job held goes before it counts as done
        lock.lock();
        --state->running;
        state->done.notify_all();
    }
    --state->threads;
    state->done.notify_all();
}

}  // namespace

WorkerPool::WorkerPool(std::size_t max_threads, std::chrono::milliseconds idle_end)
    : state_(std::make_shared<detail::PoolState>()) {
    state_->max_threads = max_threads == 0 ? 1 : max_threads;
    state_->idle_end = idle_end;
}

WorkerPool::~WorkerPool() {
    std::lock_guard lock(state_->mutex);
    state_->closing = true;
    state_->work.notify_all();
}

WorkerPool::Submitted WorkerPool::submit(std::function<void()> job) {
    std::unique_lock lock(state_->mutex);
    state_->jobs.push_back(std::move(job));
    // Idle threads outnumbering the jobs waiting take it; otherwise a new thread does.
    if (state_->idle >= state_->jobs.size()) {
        state_->work.notify_one();
        return Submitted::Taken;
    }
    if (state_->threads >= state_->max_threads) {
        state_->work.notify_one();
        return Submitted::Queued;
    }
    ++state_->threads;
    try {
        std::thread(work, state_).detach();
    } catch (const std::system_error&) {
        --state_->threads;
        if (state_->threads > 0) return Submitted::Queued;  // a living thread will take it in turn
        state_->jobs.pop_back();
        return Submitted::Refused;
    }
    return Submitted::Taken;
}

bool WorkerPool::wait_for_done(std::chrono::milliseconds limit) {
    std::unique_lock lock(state_->mutex);
    return state_->done.wait_for(lock, limit, [&] { return state_->jobs.empty() && state_->running == 0; });
}

}  // namespace orvane::core
