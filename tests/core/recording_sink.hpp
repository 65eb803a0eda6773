#pragma once
// An EventSink for tests: keeps every event in order and lets a test wait for one.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/event_sink.hpp"

namespace orvane::test {

class RecordingSink final : public core::EventSink {
public:
    using Event = std::pair<std::string, core::Json>;

    bool emit(std::string_view name, const core::Json& payload) override {
        {
            std::lock_guard lock(mutex_);
            events_.emplace_back(std::string(name), payload);
        }
        changed_.notify_all();
        return true;
    }

    std::vector<Event> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

    // The events named `name`, in order.
    std::vector<core::Json> named(const std::string& name) const {
        std::vector<core::Json> found;
        for (const auto& [event, payload] : events())
            if (event == name) found.push_back(payload);
        return found;
    }

    // The "text" of every "orvane:log" event of stream `type`.
    std::vector<std::string> lines(const std::string& type) const {
        std::vector<std::string> found;
        for (const auto& payload : named("orvane:log"))
            if (payload["type"] == type) found.push_back(payload["text"].get<std::string>());
        return found;
    }

    // Waits until `ready` holds for the recorded events (generous limits: loaded machines).
    bool wait_until(const std::function<bool(const std::vector<Event>&)>& ready,
                    std::chrono::milliseconds limit = std::chrono::seconds(60)) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return ready(events_); });
    }

    void clear() {
        std::lock_guard lock(mutex_);
        events_.clear();
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Event> events_;
};

}  // namespace orvane::test
