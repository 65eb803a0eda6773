#pragma once
// Events on their way to the page: who listens to which name, and the bounded queue that
// the shell drains in batches. Thread-safe: events arrive from any thread, the shell
// drains on its own.
//
// The queue is bounded: a sender that finds it full waits until the shell has taken a
// batch, so a flood of output slows its reader (and, through the pipe, the program that
// writes it) instead of growing memory, and nothing is lost. The thread that drains must
// never send. Since the bound is no larger than one batch, whatever is queued when a
// command answers leaves in one batch.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"

namespace orvane::core {

// The bound of the queue and of one batch.
inline constexpr std::size_t EVENT_BATCH_MAX_EVENTS = 5000;
inline constexpr std::size_t EVENT_BATCH_MAX_BYTES = 1u << 20;

class EventListeners {
public:
    // Registers a listener of `name`; answers its id (never 0).
    std::uint64_t listen(const std::string& name);
    // Ends the listener `id` of `name`; an unknown one is ignored.
    void unlisten(const std::string& name, std::uint64_t id);
    bool has_listener(std::string_view name) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::set<std::uint64_t>, std::less<>> listeners_;
    std::uint64_t next_id_ = 1;
};

// A bounded queue of events in any form `Entry` (the shell keeps them ready for the
// page), each with a size in bytes as the bound counts it.
template <class Entry>
class BoundedEventQueue {
public:
    explicit BoundedEventQueue(std::size_t max_events = EVENT_BATCH_MAX_EVENTS,
                               std::size_t max_bytes = EVENT_BATCH_MAX_BYTES)
        : max_events_(max_events), max_bytes_(max_bytes) {}

    // Queues `entry`, first waiting while the queue is full (an entry larger than the byte
    // bound waits for an empty queue). Answers true when the caller must schedule a flush:
    // the queue was idle until now. Once closed, entries are dropped and false answered.
    // Without `wait_for_room` the entry is queued at once even past the bound (for the
    // draining thread itself).
    bool push(Entry entry, std::size_t bytes, bool wait_for_room = true) {
        std::unique_lock lock(mutex_);
        if (wait_for_room) {
            room_.wait(lock, [&] {
                return closed_ || queue_.empty() || (queue_.size() < max_events_ && bytes_ + bytes <= max_bytes_);
            });
        }
        if (closed_) return false;
        queue_.push_back(Item{std::move(entry), bytes});
        bytes_ += bytes;
        if (flush_pending_) return false;
        flush_pending_ = true;
        return true;
    }

    struct Batch {
        std::vector<Entry> entries;  // in the order sent; empty when none was queued
        bool more = false;           // entries remain: the flush stays pending, schedule another
    };
    // Takes entries in order, up to `max_events` and `max_bytes` (at least one). When the
    // queue becomes empty the pending flush ends.
    Batch take(std::size_t max_events = static_cast<std::size_t>(-1),
               std::size_t max_bytes = static_cast<std::size_t>(-1)) {
        Batch batch;
        {
            std::lock_guard lock(mutex_);
            std::size_t bytes = 0;
            while (!queue_.empty() && batch.entries.size() < max_events) {
                Item& next = queue_.front();
                if (!batch.entries.empty() && bytes + next.bytes > max_bytes) break;
                bytes += next.bytes;
                bytes_ -= next.bytes;
                batch.entries.push_back(std::move(next.entry));
                queue_.pop_front();
            }
            batch.more = !queue_.empty();
            if (!batch.more) flush_pending_ = false;
        }
        if (!batch.entries.empty()) room_.notify_all();
        return batch;
    }

    // From now on every push is dropped at once, also those waiting for room: the end of
    // the program, when nobody drains any more.
    void close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        room_.notify_all();
    }

    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

private:
    struct Item {
        Entry entry;
        std::size_t bytes;
    };
    const std::size_t max_events_;
    const std::size_t max_bytes_;
    mutable std::mutex mutex_;
    std::condition_variable room_;
    std::deque<Item> queue_;
    std::size_t bytes_ = 0;
    bool flush_pending_ = false;
    bool closed_ = false;
};

// The events as JSON text: each one a `[name,payload]` text, a batch one JSON array.
class EventQueue {
public:
    explicit EventQueue(std::size_t max_events = EVENT_BATCH_MAX_EVENTS, std::size_t max_bytes = EVENT_BATCH_MAX_BYTES)
        : queue_(max_events, max_bytes) {}

    EventListeners& listeners() { return listeners_; }
    std::uint64_t listen(const std::string& name) { return listeners_.listen(name); }
    void unlisten(const std::string& name, std::uint64_t id) { listeners_.unlisten(name, id); }

    // Queues the event when its name has a listener (otherwise it is dropped: nobody
    // would receive it), waiting while the queue is full. Answers true when the caller
    // must schedule a flush.
    bool push(std::string_view name, const Json& payload);

    struct Batch {
        std::string json;       // "[...]" with at least one event, or empty when none
        std::size_t count = 0;  // events in `json`
        bool more = false;      // events remain: the flush stays pending, schedule another
    };
    Batch take_batch(std::size_t max_events, std::size_t max_bytes);
    void close() { queue_.close(); }

private:
    EventListeners listeners_;
    BoundedEventQueue<std::string> queue_;
};

}  // namespace orvane::core
