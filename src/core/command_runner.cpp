#include "core/command_runner.hpp"

#include <exception>
#include <memory>

#include "core/messages.hpp"

namespace orvane::core {

CommandRunner::CommandRunner(const Dispatcher& dispatcher)
    : dispatcher_(dispatcher), quick_(QUICK_LANE_WORKERS), long_(LONG_LANE_WORKERS) {}

bool CommandRunner::submit(std::string_view name, std::string payload_json, Done done) {
    std::optional<MatchedCommand> matched = dispatcher_.match_with_lane(name);
    if (!matched) return false;
    // Shared so that a job the pool could not take can still be answered here.
    auto call = std::make_shared<std::function<void()>>(
        [task = std::move(matched->task), payload = std::move(payload_json), done, command = std::string(name)] {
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
    if (!lane.submit([call] { (*call)(); })) {
        done(CallOutcome{false, msg_command_failed(name, "no worker thread could be started")});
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
