#pragma once
// One run of a costly reading at a time: a caller that finds one under way waits for it
// and takes its answer instead of starting another. The system figures are read so (the
// page asks every 2.5 s without waiting for the answer before, and a GPU tool that is
// slow to answer must not pile up runs, threads and workers behind it).

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>

namespace orvane::core {

template <class T>
class SharedRun {
public:
    // Runs `read` unless a run is under way; then waits for that one. A run that throws
    // throws for everyone who waited for it.
    T get(const std::function<T()>& read) {
        std::unique_lock lock(mutex_);
        if (running_) {
            const unsigned long waited_for = finished_runs_;
            ended_.wait(lock, [&] { return finished_runs_ != waited_for; });
            if (failure_) std::rethrow_exception(failure_);
            return *answer_;
        }
        running_ = true;
        lock.unlock();
        std::optional<T> answer;
        std::exception_ptr failure;
        try {
            answer = read();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        answer_ = answer;
        failure_ = failure;
        running_ = false;
        ++finished_runs_;
        ended_.notify_all();
        if (failure) std::rethrow_exception(failure);
        return *answer;
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool running_ = false;
    unsigned long finished_runs_ = 0;
    std::optional<T> answer_;
    std::exception_ptr failure_;
};

}  // namespace orvane::core
