#pragma once
// The system's request that the program end (POSIX: SIGTERM, SIGINT, SIGHUP, as at a
// logout or a `kill`; Windows: the console's close, logoff and shutdown events), turned
// into an ordinary call so the program can end the way its own Quit does.

#include <functional>

namespace orvane::platform {

// Installs `handler`, called once on a thread of its own at the first such request.
// The handler must only ask the program to end (post to its event loop). False when the
// handler could not be installed; the system's default then applies.
bool on_end_request(std::function<void()> handler);

}  // namespace orvane::platform
