#include "core/event_queue.hpp"

namespace orvane::core {

std::uint64_t EventQueue::listen(const std::string& name) {
    std::lock_guard lock(mutex_);
    const std::uint64_t id = next_id_++;
    listeners_[name].insert(id);
    return id;
}

void EventQueue::unlisten(const std::string& name, std::uint64_t id) {
    std::lock_guard lock(mutex_);
    auto found = listeners_.find(name);
    if (found == listeners_.end()) return;
    found->second.erase(id);
    if (found->second.empty()) listeners_.erase(found);
}

bool EventQueue::has_listener(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return listeners_.find(name) != listeners_.end();
}

bool EventQueue::push(std::string_view name, const Json& payload) {
    {
        std::lock_guard lock(mutex_);
        if (listeners_.find(name) == listeners_.end()) return false;
    }
    // Written outside the lock so that senders on several threads do not wait on
    // each other's JSON writing.
    Json pair = Json::array({std::string(name), payload});
    std::string text = pair.dump(-1, ' ', false, Json::error_handler_t::replace);

    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(text));
    if (flush_pending_) return false;
    flush_pending_ = true;
    return true;
}

EventQueue::Batch EventQueue::take_batch(std::size_t max_events, std::size_t max_bytes) {
    Batch batch;
    std::lock_guard lock(mutex_);
    if (queue_.empty()) {
        flush_pending_ = false;
        return batch;
    }
    batch.json.push_back('[');
    while (!queue_.empty() && batch.count < max_events) {
        std::string& next = queue_.front();
        if (batch.count > 0 && batch.json.size() + next.size() + 2 > max_bytes) break;
        if (batch.count > 0) batch.json.push_back(',');
        batch.json += next;
        queue_.pop_front();
        ++batch.count;
    }
    batch.json.push_back(']');
    batch.more = !queue_.empty();
    if (!batch.more) flush_pending_ = false;
    return batch;
}

}  // namespace orvane::core
