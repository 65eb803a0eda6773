#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace orvane::core {

// A lock that serves its waiters in the order they arrived.
class TicketLock {
public:
    void lock();
    void unlock();

private:
    std::mutex mutex_;
    std::condition_variable turn_;
    std::uint64_t next_ = 0;
    std::uint64_t serving_ = 0;
};

}  // namespace orvane::core
