#include "core/command_runner.hpp"

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>

#include "core/messages.hpp"
#include "core/server_events.hpp"

namespace orvane::core {

// The calls of ANNOUNCED_WAIT_COMMAND that wait for a worker now, told to the page whenever
// their number changes. Shared with the calls, which a pool may hold after the runner.
struct CommandRunner::Waits {
    explicit Waits(EventSink& events) : events(events) {}

    // One call's part: whether it has started, and whether it was counted as waiting (it
    // may start before its submit has seen that it was queued).
    struct Call {
        bool started = false;
        bool counted = false;
    };

    // At the call's start: counted out if it was counted in.
    void started(Call& call) {
        bool counted = false;
        {
            std::lock_guard lock(mutex);
            call.started = true;
            counted = call.counted;
        }
        if (counted) change(-1);
    }
    // When its submit finds it queued: counted in unless it has started meanwhile.
    void queued(Call& call) {
        bool count = false;
        {
            std::lock_guard lock(mutex);
            count = !call.started;
            call.counted = count;
        }
        if (count) change(+1);
    }

private:
    void change(int by) {
        int now = 0;
        std::uint64_t sequence = 0;
        {
            std::lock_guard lock(mutex);
            waiting += by;
            now = waiting;
            sequence = ++changes;
        }
        // Outside the lock: a sender may wait for room in the page's queue, which the
        // window's thread drains, and that thread counts scans in too. So two changes
        // can be told in the other order; their sequence numbers tell the page which
        // is the newer.
        emit_ignoring_failure(events, EVENT_SCAN, Json{{"waiting", now}, {"sequence", sequence}});
    }

    EventSink& events;
    std::mutex mutex;
    int waiting = 0;
    std::uint64_t changes = 0;
};

CommandRunner::CommandRunner(const Dispatcher& dispatcher)
    : dispatcher_(dispatcher),
      quick_(QUICK_LANE_WORKERS),
      long_(LONG_LANE_WORKERS),
      waits_(std::make_shared<Waits>(dispatcher.events())) {}

bool CommandRunner::submit(std::string_view name, std::string payload_json, Done done) {
    std::optional<MatchedCommand> matched = dispatcher_.match_with_lane(name);
    if (!matched) return false;
    const std::shared_ptr<Waits> waits = name == ANNOUNCED_WAIT_COMMAND ? waits_ : nullptr;
    auto wait = std::make_shared<Waits::Call>();
    // Shared so that a job the pool could not take can still be answered here.
    auto call = std::make_shared<std::function<void()>>([waits, wait, task = std::move(matched->task),
                                                         payload = std::move(payload_json), done,
                                                         command = std::string(name)] {
        if (waits) waits->started(*wait);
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
    } else if (submitted == WorkerPool::Submitted::Queued && waits) {
        waits->queued(*wait);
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
