#pragma once
// Runs the page's calls off the caller's thread, each in its lane: quick calls on a pool
// of their own, so that Stop or is_running always find a worker at once, even while every
// worker of the long lane is held by a help run or a disk scan that does not end.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "core/dispatcher.hpp"
#include "core/worker_pool.hpp"

namespace orvane::core {

// Long calls under way at once; more wait for a free worker.
inline constexpr std::size_t LONG_LANE_WORKERS = 8;
// Quick calls end quickly, but a stop may wait its grace time for a server: room for many.
inline constexpr std::size_t QUICK_LANE_WORKERS = 64;
// The command whose calls tell the page while they wait for a worker ("orvane:scan"
// {waiting, sequence}: how many wait now, and the count's change number, which orders
// the events), so that a scan queued behind long help runs says so rather than look hung.
inline constexpr std::string_view ANNOUNCED_WAIT_COMMAND = "scan_assets";

class CommandRunner {
public:
    using Done = std::function<void(CallOutcome)>;

    explicit CommandRunner(const Dispatcher& dispatcher);

    // Matches `name` and runs the call in its lane; `done` gets the outcome on the
    // worker's thread, exactly once. False (and `done` is not called) for a name the
    // table does not hold.
    bool submit(std::string_view name, std::string payload_json, Done done);

    // Waits up to `limit` for every call under way; true when none is left.
    bool wait_for_done(std::chrono::milliseconds limit);

private:
    struct Waits;

    const Dispatcher& dispatcher_;
    WorkerPool quick_;
    WorkerPool long_;
    std::shared_ptr<Waits> waits_;
};

}  // namespace orvane::core
