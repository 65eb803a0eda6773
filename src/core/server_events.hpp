#pragma once
// The two events of the server: "orvane:log" (one output line) and "orvane:status".

#include <cstdint>
#include <optional>
#include <string>

#include "core/event_sink.hpp"
#include "core/json.hpp"
#include "platform/process.hpp"

namespace orvane::core {

enum class LogStreamType { Stdout, Stderr };

// "stdout" or "stderr".
std::string_view log_stream_name(LogStreamType type);

struct LogPayload {
    LogStreamType type = LogStreamType::Stdout;
    std::string text;  // one line, its line end cut, then one "\n"
};
// {"type": ..., "text": ...}
Json to_json(const LogPayload& payload);

struct StatusPayload {
    std::string state;  // "stopped" or "error"
    std::optional<std::int32_t> exit_code;
    std::optional<std::string> error;
    // The process id of the server that ended, as its start answered it: the page tells
    // by it the end of the server it shows from the end of one started before, whichever
    // of an end and a start's answer reaches it first.
    std::optional<std::uint32_t> pid;
};
// "state" first, then "exitCode", "error" and "pid" only when present (never null).
Json to_json(const StatusPayload& payload);

// The status of the server `pid` that was stopped by a stop: "stopped" with exit code 0.
StatusPayload stopped_by_request(std::uint32_t pid);
// The status of the server `pid` that ended by itself: "stopped" with its exit code, or
// "error" naming the signal that ended it ("terminated by signal 9 (Killed)").
StatusPayload ended_by_itself(const platform::ExitStatus& status, std::uint32_t pid);

// Sends an event; a failure of the sink (false or a thrown error) is ignored.
void emit_ignoring_failure(EventSink& events, std::string_view name, const Json& payload);

}  // namespace orvane::core
