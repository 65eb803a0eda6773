#include "core/command_runner.hpp"

#include <exception>
#include <memory>

#include "core/messages.hpp"
#include "core/server_events.hpp"

namespace orvane::core {

CommandRunner::CommandRunner(const Dispatcher& dispatcher)
    : dispatcher_(dispatcher), quick_(QUICK_LANE_WORKERS), long_(LONG_LANE_WORKERS) {}

// Whether a queued call has started, and whether it was counted as waiting: the call may
// start before its submit has seen that it was queued.
struct CommandRunner::Wait {
    bool started = false;
    bool counted = false;
};

void CommandRunner::announce_wait(int change) {
    int now = 0;
    {
        std::lock_guard lock(waits_mutex_);
        waiting_ += change;
        now = waiting_;
    }
    // Outside the lock: a sender may wait for room in the page's queue.
    emit_ignoring_failure(dispatcher_.events(), EVENT_SCAN, Json{{"waiting", now}});
}

bool CommandRunner::submit(std::string_view name, std::string payload_json, Done done) {
    std::optional<MatchedCommand> matched = dispatcher_.match_with_lane(name);
    if (!matched) return false;
    const bool announced = name == ANNOUNCED_WAIT_COMMAND;
    auto wait = std::make_shared<Wait>();
    // Shared so that a job the pool could not take can still be answered here.
    auto call = std::make_shared<std::function<void()>>([this, announced, wait, task = std::move(matched->task),
                                                         payload = std::move(payload_json), done,
                                                         command = std::string(name)] {
        if (announced) {
            bool was_counted = false;
            {
                std::lock_guard lock(waits_mutex_);
                wait->started = true;
                was_counted = wait->counted;
            }
            if (was_counted) announce_wait(-1);
        }
        CallOutcome outcome;
        try {
            outcome = task(payload);
        } catch (const std::exception& error) {
            outcome = CallOutcome{false, msg_command_failed(command, error.what())};
        } catch (...) {
            outcome = CallOutcome{false, msg_command_failed(command, "unknown error")};
        }
        done(std::move(outcome));
    });
    WorkerPool& lane = matched->lane == CommandLane::Quick ? quick_ : long_;
    const WorkerPool::Submitted submitted = lane.submit([call] { (*call)(); });
    if (submitted == WorkerPool::Submitted::Refused) {
        done(CallOutcome{false, msg_command_failed(name, "no worker thread could be started")});
    } else if (submitted == WorkerPool::Submitted::Queued && announced) {
        bool count = false;
        {
            std::lock_guard lock(waits_mutex_);
            count = !wait->started;
            wait->counted = count;
        }
        if (count) announce_wait(+1);
    }
    return true;
}

bool CommandRunner::wait_for_done(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const bool quick_done = quick_.wait_for_done(limit);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                            std::chrono::steady_clock::now());
    return long_.wait_for_done(left.count() > 0 ? left : std::chrono::milliseconds(0)) && quick_done;
}

}  // namespace orvane::core
