#pragma once
// Runs one call of the page to its end on the calling thread, as the shell's runner does
// on a worker: the command matched by name, then its task with the payload.

#include <string>
#include <string_view>

#include "core/dispatcher.hpp"
#include "core/messages.hpp"

namespace orvane::test {

inline core::CallOutcome dispatch_call(const core::Dispatcher& dispatcher, std::string_view name,
                                       const std::string& payload) {
    std::optional<core::MatchedCommand> matched = dispatcher.match_with_lane(name);
    if (!matched) return core::CallOutcome{false, core::msg_command_not_found(name)};
    return matched->task(payload);
}

}  // namespace orvane::test
