#pragma once
// Events on their way to the page: who listens to which name, and the queue that the
// shell drains in batches (one batch = one JSON array of [name, payload] pairs).
// Thread-safe: events arrive from any thread, the shell drains on its own.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace orvane::core {

class EventQueue {
public:
    // Registers a listener of `name`; answers its id (never 0).
    std::uint64_t listen(const std::string& name);
    // Ends the listener `id` of `name`; an unknown one is ignored.
    void unlisten(const std::string& name, std::uint64_t id);
    bool has_listener(std::string_view name) const;

    // Queues the event when its name has a listener (otherwise it is dropped: nobody
    // would receive it). Answers true when the caller must schedule a flush: the queue
    // was idle until now. While a flush is pending later events just join the queue.
    bool push(std::string_view name, const Json& payload);

    struct Batch {
        std::string json;        // "[...]" with at least one event, or empty when none
        std::size_t count = 0;   // events in `json`
        bool more = false;       // events remain: the flush stays pending, schedule another
    };
    // Takes events in order, up to `max_events` and about `max_bytes` of JSON text (at
    // least one event). When the queue becomes empty the pending flush ends.
    Batch take_batch(std::size_t max_events, std::size_t max_bytes);

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::set<std::uint64_t>, std::less<>> listeners_;
    std::uint64_t next_id_ = 1;
    std::deque<std::string> queue_;  // each entry is one `[name,payload]` JSON text
    bool flush_pending_ = false;
};

}  // namespace orvane::core
