#include "platform/threads.hpp"

#include <exception>
#include <system_error>
#include <thread>

namespace orvane::platform {

bool start_counted(const std::shared_ptr<CountedThreads>& threads, std::function<void()> body, std::string& error) {
    {
        std::lock_guard guard(threads->mutex);
        ++threads->live;
    }
    try {
        std::thread([threads, body = std::move(body)]() mutable {
            {
                // Whatever the body holds (a child, a pipe) goes before the count drops.
                std::function<void()> run = std::move(body);
                try {
                    run();
                } catch (const std::exception&) {
                    // Nothing here may end the program; the thread just ends.
                }
            }
            {
                std::lock_guard guard(threads->mutex);
                --threads->live;
            }
            threads->changed.notify_all();
        }).detach();
        return true;
    } catch (const std::system_error& failure) {
        {
            std::lock_guard guard(threads->mutex);
            --threads->live;
        }
        threads->changed.notify_all();
        error = failure.what();
        return false;
    }
}

}  // namespace orvane::platform
