/*
 * lock draws the next ticket and waits until serving_ equals it; unlock advances serving_ and
 * wakes all waiters.
 */
#include "core/ticket_lock.hpp"

namespace orvane::core {

void TicketLock::lock() {
    std::unique_lock guard(mutex_);
    const std::uint64_t ticket = next_++;
    turn_.wait(guard, [&] { return serving_ == ticket; });
}

void TicketLock::unlock() {
    {
        std::lock_guard guard(mutex_);
        ++serving_;
    }
    turn_.notify_all();
}

}  // namespace orvane::core
