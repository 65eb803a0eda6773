#pragma once
// Builds the application context on a short-lived thread of its own with a large stack,
// while the starting thread waits for it.

#include <optional>

#include "shell/app_context.hpp"

namespace orvane::shell {

inline constexpr unsigned CONTEXT_THREAD_STACK_SIZE = 0x800000;  // 8 MiB

struct ContextThreadResult {
    enum class Status { Built, ThreadFailed, Panicked };
    Status status = Status::ThreadFailed;
    std::optional<AppContext> context;
};

// Starts the thread, runs build_app_context(assets) there, waits for it to end.
ContextThreadResult build_context_on_thread(PageAssets assets);

}  // namespace orvane::shell
