/*
 * Keeps, under one mutex, the set of listener ids for each event name. Each event that has a
 * listener becomes its [name,payload] JSON text in a bounded string queue, and take_batch joins
 * the texts it takes into one JSON array for the shell.
 */
#include "core/event_queue.hpp"

namespace orvane::core {

std::uint64_t EventListeners::listen(const std::string& name) {
    std::lock_guard lock(mutex_);
    // Ids only grow and are never handed out twice, so a stale id cannot end a newer listener.
    const std::uint64_t id = next_id_++;
    listeners_[name].insert(id);
    return id;
}

void EventListeners::unlisten(const std::string& name, std::uint64_t id) {
    std::lock_guard lock(mutex_);
    auto found = listeners_.find(name);
    if (found == listeners_.end()) return;
    found->second.erase(id);
    // An empty set is removed because has_listener only tests whether the name is in the map.
    if (found->second.empty()) listeners_.erase(found);
}

bool EventListeners::has_listener(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return listeners_.find(name) != listeners_.end();
}

bool EventQueue::push(std::string_view name, const Json& payload) {
    if (!listeners_.has_listener(name)) return false;
    // Written before the queue's lock so that senders on several threads do not wait on
    // each other's JSON writing.
    Json pair = Json::array({std::string(name), payload});
    std::string text = json_text_lossy(pair);
    // One extra byte per event counts the comma or bracket that joins it into a batch.
    const std::size_t bytes = text.size() + 1;
    return queue_.push(std::move(text), bytes);
}

EventQueue::Batch EventQueue::take_batch(std::size_t max_events, std::size_t max_bytes) {
    Batch batch;
    auto taken = queue_.take(max_events, max_bytes);
    batch.more = taken.more;
    batch.count = taken.entries.size();
    if (batch.count == 0) return batch;
    batch.json.push_back('[');
    for (std::size_t i = 0; i < taken.entries.size(); ++i) {
        if (i > 0) batch.json.push_back(',');
        batch.json += taken.entries[i];
    }
    batch.json.push_back(']');
    return batch;
}

}  // namespace orvane::core
