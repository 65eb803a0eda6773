#pragma once
// Detached threads counted so that their owner can wait until every one has ended.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace orvane::platform {

// The count of live threads; `changed` is notified whenever it drops. An owner that keeps
// more state under the same lock derives from it.
struct CountedThreads {
    std::mutex mutex;
    std::condition_variable changed;
    int live = 0;
};

// Starts `body` on a detached thread counted in `threads`. The count rises before the
// thread starts and drops only after `body`, and everything it holds, is gone. An
// exception out of `body` ends the thread, nothing else. False, with the reason in
// `error`, when no thread can be made; the count is then as it was.
bool start_counted(const std::shared_ptr<CountedThreads>& threads, std::function<void()> body, std::string& error);

}  // namespace orvane::platform
