// The end of reading a child's pipes once its tree has ended: each reader goes on until
// its pipe's end, and only a pipe whose read waits with nothing arriving is cancelled.

#include <algorithm>

#include "platform/process.hpp"

namespace orvane::platform {

bool finish_reading(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                    const std::function<bool()>& done, const std::vector<std::shared_ptr<Pipe>>& pipes,
                    std::chrono::milliseconds idle, Pipe::Clock::time_point until) {
    const Pipe::Clock::time_point began = Pipe::Clock::now();
    // When each pipe was last cancelled: it is cancelled again only `idle` later.
    std::vector<Pipe::Clock::time_point> cancelled(pipes.size(), Pipe::Clock::time_point::min());
    for (;;) {
        if (done()) return true;
        const Pipe::Clock::time_point now = Pipe::Clock::now();
        if (now >= until) return false;
        // A read that begins from now on is due no sooner than this.
        Pipe::Clock::time_point next = now + idle;
        for (std::size_t i = 0; i < pipes.size(); ++i) {
            const std::optional<Pipe::Clock::time_point> since = pipes[i]->reading_since();
            if (!since) continue;
            const Pipe::Clock::time_point due = std::max({*since, began, cancelled[i]}) + idle;
            if (due <= now) {
                pipes[i]->cancel();
                cancelled[i] = now;
            } else {
                next = std::min(next, due);
            }
        }
        changed.wait_until(lock, std::min(next, until));
    }
}

}  // namespace orvane::platform
